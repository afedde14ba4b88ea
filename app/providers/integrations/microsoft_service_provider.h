// The body of a provider of a Microsoft-signed-in service (the catalogue's microsoftOnly rows): the app registration
// and the sign-in and Graph hosts from the endpoints, the shared revocations kept alive with it.
#pragma once

#include <memory>
#include <utility>

#include "app/platform/prefs/preferences_store.h"
#include "app/platform/state/provider.h"
#include "app/providers/core_providers.h"
#include "app/providers/integrations/integration_endpoints_provider.h"
#include "app/providers/integrations/integration_revocations_provider.h"
#include "app/providers/integrations/kept_alive_with.h"
#include "app/services/integrations/microsoft_graph_connection.h"

namespace tovra {

template <typename Service>
std::shared_ptr<Service> microsoftService(Ref& ref) {
  PreferencesStore* preferences = ref.watch(sharedPreferencesProvider);
  const IntegrationEndpoints endpoints = ref.watch(integrationEndpointsProvider);
  std::shared_ptr<IntegrationRevocations> revocations = ref.watch(integrationRevocationsProvider);
  auto service = std::make_shared<Service>(*preferences, ref.watch(credentialStoreProvider),
                                           endpoints.microsoftClientId,
                                           MicrosoftHosts{endpoints.microsoftLoginUrl, endpoints.microsoftGraphUrl},
                                           nullptr, revocations.get());
  return keptAliveWith(std::move(service), revocations);
}

}  // namespace tovra
