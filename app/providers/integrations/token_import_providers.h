// The providers of an integration connected by a pasted token: its import service on its host, its
// connection and the cards it offers for import. One object per integration, defined in its own
// <id>_providers.cc, so each provider keeps the one address the container keys it by.
#pragma once

#include <memory>
#include <string>

#include "app/platform/state/future_provider.h"
#include "app/platform/state/notifier_provider.h"
#include "app/platform/state/provider.h"
#include "app/providers/integrations/importable_card_providers.h"
#include "app/providers/integrations/integration_connection_notifier.h"

namespace tovra {

class TaskImportIntegration;

template <IntegrationId Id, typename Service>
class TokenImportProviders {
 public:
  using Notifier = IntegrationConnectionNotifier<Id>;
  // The credential's other half that goes with the pasted token, where the service has one.
  using CredentialKey = std::string (*)(Ref& ref);

  // Defined in integration_provider_kit.h, which only the integration's own .cc includes.
  explicit TokenImportProviders(CredentialKey credentialKey = nullptr);
  TokenImportProviders(const TokenImportProviders&) = delete;
  TokenImportProviders& operator=(const TokenImportProviders&) = delete;

  const Provider<std::shared_ptr<TaskImportIntegration>> service;
  const NotifierProvider<Notifier> connection;
  const FutureProvider<ImportableCards> importableCards;
};

}  // namespace tovra
