#include "app/providers/integrations/github_providers.h"

#include <utility>

#include "app/providers/integrations/integration_provider_kit.h"
#include "app/services/integrations/github_device_auth.h"
#include "app/services/integrations/github_service.h"
#include "app/services/integrations/github_sync_service.h"

namespace tovra {
namespace {

Task<std::vector<std::string>> githubTargets(std::shared_ptr<GithubSyncService> service) {
  co_return co_await service->fetchSyncTargets();
}

Task<std::vector<std::string>> noTargets() { co_return std::vector<std::string>{}; }

Task<void> storeRepo(std::shared_ptr<GithubSyncService> service, std::string fullName) {
  co_await service->setDualSyncRepo(std::move(fullName));
}

}  // namespace

const Provider<std::shared_ptr<TaskImportIntegration>> githubServiceProvider(
    [](Ref& ref) { return tokenImportService<GithubService>(ref, IntegrationId::github); },
    {.name = "githubServiceProvider"});

const NotifierProvider<GithubConnectionNotifier> githubConnectionProvider(
    [](Ref& ref) { return tokenNotifier<GithubConnectionNotifier>(ref, githubServiceProvider); },
    {.name = "githubConnectionProvider"});

const Provider<std::shared_ptr<GithubDeviceAuth>> githubDeviceAuthProvider(
    [](Ref& ref) {
      const IntegrationSettings settings = ref.watch(integrationEndpointsProvider).integration("github");
      return std::make_shared<GithubDeviceAuth>(settings.appKey, settings.webUrl);
    },
    {.name = "githubDeviceAuthProvider"});

const Provider<std::shared_ptr<GithubSyncService>> githubSyncServiceProvider(
    [](Ref& ref) { return trackerSyncService<GithubSyncService>(ref, IntegrationId::github); },
    {.name = "githubSyncServiceProvider"});

const FutureProvider<ImportableCards> githubImportableCardsProvider =
    importableCardsOf(githubConnectionProvider, githubServiceProvider, "githubImportableCardsProvider");

const FutureProvider<std::vector<std::string>> githubSyncTargetsProvider(
    [](Ref& ref) {
      if (ref.watch(githubConnectionProvider).status != ConnectionStatus::connected) return noTargets();
      return githubTargets(ref.watch(githubSyncServiceProvider));
    },
    {.name = "githubSyncTargetsProvider"});

const NotifierProvider<GithubDualSyncTargetNotifier> githubDualSyncTargetProvider(
    [](Ref& ref) {
      std::shared_ptr<GithubSyncService> service = ref.watch(githubSyncServiceProvider);
      return std::make_shared<GithubDualSyncTargetNotifier>(
          [service](std::string fullName) { return storeRepo(service, std::move(fullName)); },
          ref.watch(sharedPreferencesProvider)->getString(GithubSyncService::kRepoKey));
    },
    {.name = "githubDualSyncTargetProvider"});

}  // namespace tovra
