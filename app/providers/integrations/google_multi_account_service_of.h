// The bodies of the providers of a multi-account Google service: its account store over the preferences
// and credentials, and the service over that store, the build's app registration and the hosts `hostsOf`
// picks, with the store and the shared revocations kept alive with it.
#pragma once

#include <memory>
#include <utility>

#include "app/platform/prefs/preferences_store.h"
#include "app/platform/state/provider.h"
#include "app/providers/core_providers.h"
#include "app/providers/integrations/google_oauth_client_of.h"
#include "app/providers/integrations/integration_endpoints_provider.h"
#include "app/providers/integrations/integration_revocations_provider.h"
#include "app/providers/integrations/kept_alive_with.h"

namespace tovra {

template <typename Store>
std::shared_ptr<Store> googleAccountStoreOf(Ref& ref) {
  return std::make_shared<Store>(*ref.watch(sharedPreferencesProvider), ref.watch(credentialStoreProvider));
}

template <typename Service, typename Store>
std::shared_ptr<Service> googleMultiAccountServiceOf(Ref& ref, const Provider<std::shared_ptr<Store>>& storeProvider,
                                                     typename Service::Hosts (*hostsOf)(const IntegrationEndpoints&)) {
  std::shared_ptr<Store> store = ref.watch(storeProvider);
  const IntegrationEndpoints endpoints = ref.watch(integrationEndpointsProvider);
  std::shared_ptr<IntegrationRevocations> revocations = ref.watch(integrationRevocationsProvider);
  auto service = std::make_shared<Service>(*store, googleClientOf(endpoints), hostsOf(endpoints), nullptr,
                                           revocations.get());
  return keptAliveWith(keptAliveWith(std::move(service), revocations), store);
}

}  // namespace tovra
