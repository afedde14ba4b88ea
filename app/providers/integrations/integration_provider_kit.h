// The bodies the integrations' own provider files share: a tracker's sync service and token import
// service on its host, a connection notifier restored once over its service, the importable cards and
// sync targets of a single-connection source, and the token-connected integrations' provider bundles.
// Each integration's <id>_providers.cc fills them with its own types.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/core/async/spawn.h"
#include "app/platform/credentials/credential_store.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/platform/state/future_provider.h"
#include "app/platform/state/notifier_provider.h"
#include "app/platform/state/provider.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/integrations/importable_card_providers.h"
#include "app/providers/integrations/integration_connection_notifier.h"
#include "app/providers/integrations/integration_endpoints_provider.h"
#include "app/providers/integrations/integration_revocations_provider.h"
#include "app/providers/integrations/kept_alive_with.h"
#include "app/providers/integrations/refresh_callback.h"
#include "app/providers/integrations/token_import_providers.h"
#include "app/providers/integrations/token_tracker_providers.h"
#include "app/services/integrations/task_import_integration.h"
#include "app/services/integrations/task_sync_service_base.h"

namespace tovra {

inline TaskSyncServiceBase::Dependencies syncDependenciesOf(Ref& ref) {
  return {.repository = ref.watch(appRepositoryProvider),
          .preferences = ref.watch(sharedPreferencesProvider),
          .currentUserId = currentUserIdOf(ref.read(supabaseServiceProvider))};
}

// The API host the build (or a test's endpoints) gives integration `id`.
inline std::string apiHostOf(Ref& ref, IntegrationId id) {
  return ref.watch(integrationEndpointsProvider).integration(integrationRow(id).providerId).apiUrl;
}

// A tracker's sync service over its host. Each has its own HTTP client; none shares the import
// services' instances.
template <typename Service>
std::shared_ptr<Service> trackerSyncService(Ref& ref, IntegrationId id) {
  return std::make_shared<Service>(syncDependenciesOf(ref), ref.watch(credentialStoreProvider), apiHostOf(ref, id));
}

// A token import service on its host: (preferences, credentials, host, own HTTP client, revocations).
template <typename Service>
std::shared_ptr<TaskImportIntegration> tokenImportService(Ref& ref, IntegrationId id) {
  PreferencesStore* preferences = ref.watch(sharedPreferencesProvider);
  std::shared_ptr<CredentialStore> credentials = ref.watch(credentialStoreProvider);
  const std::string host = apiHostOf(ref, id);
  std::shared_ptr<IntegrationRevocations> revocations = ref.watch(integrationRevocationsProvider);
  auto service = std::make_shared<Service>(*preferences, std::move(credentials), host, nullptr,
                                           revocations.get());
  return keptAliveWith<TaskImportIntegration>(std::move(service), revocations);
}

// The notifier over `port`, listening for revocations, with its stored connection restored once.
template <typename N, typename Credential>
std::shared_ptr<N> restoredNotifier(Ref& ref, ConnectionPort<Credential> port) {
  std::shared_ptr<IntegrationRevocations> revocations = ref.watch(integrationRevocationsProvider);
  auto notifier = std::make_shared<N>(std::move(port), refreshCallback(ref), revocations.get());
  spawn(notifier->restore(), "Providers");
  return notifier;
}

// What the connection tile shows: a tracker's account name, a calendar's e-mail.
template <typename Service>
std::optional<std::string> accountLabelOf(const Service& service) {
  if constexpr (requires { service.connectedAccountName(); }) return service.connectedAccountName();
  else return service.connectedAccountEmail();
}

// The label and the stored-credential check every connected service shares.
template <typename Credential, typename Service>
void fillConnectionPort(ConnectionPort<Credential>& port, std::shared_ptr<Service> service) {
  port.disconnect = [service] { return service->disconnect(); };
  port.isConnected = [service] { return service->isConnected(); };
  port.accountLabel = [service]() -> Task<std::optional<std::string>> { return ready(accountLabelOf(*service)); };
}

// A pasted token handed over with `key` as the credential's other half (empty where there is none).
template <typename N>
std::shared_ptr<N> tokenNotifier(Ref& ref, const Provider<std::shared_ptr<TaskImportIntegration>>& provider,
                                 std::string key = "") {
  std::shared_ptr<TaskImportIntegration> service = ref.watch(provider);
  ConnectionPort<std::string> port;
  port.connect = [service, key](std::string token) { return service->connect(key, std::move(token), std::nullopt); };
  fillConnectionPort(port, service);
  return restoredNotifier<N>(ref, std::move(port));
}

// A pasted authorization code, for the sign-in address the service built.
template <typename N, typename Service>
std::shared_ptr<N> authorizationCodeNotifier(Ref& ref, const Provider<std::shared_ptr<Service>>& provider) {
  std::shared_ptr<Service> service = ref.watch(provider);
  ConnectionPort<std::string> port;
  port.connect = [service](std::string code) { return service->connectWithAuthorizationCode(std::move(code)); };
  fillConnectionPort(port, service);
  return restoredNotifier<N>(ref, std::move(port));
}

// The service's cards while its connection is connected, else none without a call.
template <typename N, typename Service>
Task<ImportableCards> fetchWhileConnected(Ref ref, const NotifierProvider<N>* connection,
                                          const Provider<std::shared_ptr<Service>>* serviceProvider) {
  ref.watch(dashboardRefreshProvider);
  if (ref.watch(*connection).status != ConnectionStatus::connected) co_return ImportableCards{};
  std::shared_ptr<Service> service = ref.watch(*serviceProvider);
  co_return co_await service->fetchImportableCards();
}

template <typename N, typename Service>
FutureProvider<ImportableCards> importableCardsOf(const NotifierProvider<N>& connection,
                                                  const Provider<std::shared_ptr<Service>>& serviceProvider,
                                                  std::string name) {
  return FutureProvider<ImportableCards>(
      [connection = &connection, serviceProvider = &serviceProvider](Ref& ref) {
        return fetchWhileConnected(ref, connection, serviceProvider);
      },
      {.name = std::move(name), .retry = noRetry});
}

// The sync service's targets while its connection is connected, else none without a request. It follows
// the connection, not the refresh counter.
template <typename Targets, typename N, typename Service>
Task<Targets> targetsWhileConnected(Ref ref, const NotifierProvider<N>* connection,
                                    const Provider<std::shared_ptr<Service>>* syncProvider) {
  if (ref.watch(*connection).status != ConnectionStatus::connected) co_return Targets{};
  std::shared_ptr<Service> service = ref.watch(*syncProvider);
  co_return co_await service->fetchSyncTargets();
}

template <typename Targets, typename N, typename Service>
FutureProvider<Targets> syncTargetsOf(const NotifierProvider<N>& connection,
                                      const Provider<std::shared_ptr<Service>>& syncProvider, std::string name) {
  return FutureProvider<Targets>(
      [connection = &connection, syncProvider = &syncProvider](Ref& ref) {
        return targetsWhileConnected<Targets>(ref, connection, syncProvider);
      },
      {.name = std::move(name)});
}

// The provider id followed by the role ("ServiceProvider", ...): the names the providers had when each was
// written out by hand.
inline std::string providerName(IntegrationId id, std::string_view role) {
  return std::string(integrationRow(id).providerId).append(role);
}

template <IntegrationId Id, typename Service>
TokenImportProviders<Id, Service>::TokenImportProviders(CredentialKey credentialKey)
    : service([](Ref& ref) { return tokenImportService<Service>(ref, Id); },
              {.name = providerName(Id, "ServiceProvider")}),
      connection(
          [this, credentialKey](Ref& ref) {
            return tokenNotifier<Notifier>(ref, service, credentialKey ? credentialKey(ref) : std::string());
          },
          {.name = providerName(Id, "ConnectionProvider")}),
      importableCards(importableCardsOf(connection, service, providerName(Id, "ImportableCardsProvider"))) {}

template <IntegrationId Id, typename Service, typename SyncService>
TokenTrackerProviders<Id, Service, SyncService>::TokenTrackerProviders(
    typename TokenImportProviders<Id, Service>::CredentialKey credentialKey)
    : TokenImportProviders<Id, Service>(credentialKey),
      sync([](Ref& ref) { return trackerSyncService<SyncService>(ref, Id); },
           {.name = providerName(Id, "SyncServiceProvider")}) {}

}  // namespace tovra
