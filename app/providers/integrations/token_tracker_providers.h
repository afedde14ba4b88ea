// A token-connected tracker's providers: those of its import (token_import_providers.h) and its two-way
// sync service on its host.
#pragma once

#include <memory>

#include "app/platform/state/provider.h"
#include "app/providers/integrations/token_import_providers.h"

namespace tovra {

template <IntegrationId Id, typename Service, typename SyncService>
class TokenTrackerProviders : public TokenImportProviders<Id, Service> {
 public:
  // Defined in integration_provider_kit.h.
  explicit TokenTrackerProviders(typename TokenImportProviders<Id, Service>::CredentialKey credentialKey = nullptr);

  const Provider<std::shared_ptr<SyncService>> sync;
};

}  // namespace tovra
