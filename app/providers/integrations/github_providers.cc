#include "app/providers/integrations/github_providers.h"

#include <utility>

#include "app/providers/integrations/integration_provider_kit.h"
#include "app/services/integrations/github_device_auth.h"
#include "app/services/integrations/github_service.h"
#include "app/services/integrations/github_sync_service.h"

namespace tovra {
namespace {

Task<void> storeRepo(std::shared_ptr<GithubSyncService> service, std::string fullName) {
  co_await service->setDualSyncRepo(std::move(fullName));
}

}  // namespace

const TokenTrackerProviders<IntegrationId::github, GithubService, GithubSyncService> githubProviders;

const Provider<std::shared_ptr<GithubDeviceAuth>> githubDeviceAuthProvider(
    [](Ref& ref) {
      const IntegrationSettings settings = ref.watch(integrationEndpointsProvider).integration("github");
      return std::make_shared<GithubDeviceAuth>(settings.appKey, settings.webUrl);
    },
    {.name = "githubDeviceAuthProvider"});

const FutureProvider<std::vector<std::string>> githubSyncTargetsProvider =
    syncTargetsOf<std::vector<std::string>>(githubConnectionProvider, githubSyncServiceProvider, "githubSyncTargetsProvider");

const NotifierProvider<GithubDualSyncTargetNotifier> githubDualSyncTargetProvider(
    [](Ref& ref) {
      std::shared_ptr<GithubSyncService> service = ref.watch(githubSyncServiceProvider);
      return std::make_shared<GithubDualSyncTargetNotifier>(
          [service](std::string fullName) { return storeRepo(service, std::move(fullName)); },
          ref.watch(sharedPreferencesProvider)->getString(GithubSyncService::kRepoKey));
    },
    {.name = "githubDualSyncTargetProvider"});

}  // namespace tovra
