#include "app/providers/integrations/sync_target_providers.h"

#include <memory>
#include <utility>

#include "app/platform/prefs/preferences_store.h"
#include "app/providers/core_providers.h"
#include "app/providers/integrations/connection_providers.h"
#include "app/providers/integrations/refresh_callback.h"
#include "app/providers/integrations/sync_service_providers.h"
#include "app/services/integrations/github_sync_service.h"

namespace tovra {
namespace {

Task<std::vector<TrelloSyncTarget>> trelloTargets(std::shared_ptr<TrelloSyncService> service) {
  co_return co_await service->fetchSyncTargets();
}

Task<std::vector<std::string>> githubTargets(std::shared_ptr<GithubSyncService> service) {
  co_return co_await service->fetchSyncTargets();
}

template <typename T>
Task<std::vector<T>> nothing() {
  co_return std::vector<T>{};
}

Task<void> pullTrello(std::shared_ptr<TrelloSyncService> service) { co_await service->pullRemoteChanges(); }
Task<void> storeBoard(std::shared_ptr<TrelloSyncService> service, std::string boardId, std::optional<std::string> listId) {
  co_await service->setDualSyncBoard(std::move(boardId), std::move(listId));
}
Task<void> storeRepo(std::shared_ptr<GithubSyncService> service, std::string fullName) {
  co_await service->setDualSyncRepo(std::move(fullName));
}

}  // namespace

const FutureProvider<std::vector<TrelloSyncTarget>> trelloSyncTargetsProvider(
    [](Ref& ref) {
      if (ref.watch(trelloConnectionProvider).status != ConnectionStatus::connected) return nothing<TrelloSyncTarget>();
      return trelloTargets(ref.watch(trelloSyncServiceProvider));
    },
    {.name = "trelloSyncTargetsProvider"});

const FutureProvider<std::vector<std::string>> githubSyncTargetsProvider(
    [](Ref& ref) {
      if (ref.watch(githubConnectionProvider).status != ConnectionStatus::connected) return nothing<std::string>();
      return githubTargets(ref.watch(githubSyncServiceProvider));
    },
    {.name = "githubSyncTargetsProvider"});

const NotifierProvider<TrelloDualSyncTargetNotifier> trelloDualSyncTargetProvider(
    [](Ref& ref) {
      std::shared_ptr<TrelloSyncService> service = ref.watch(trelloSyncServiceProvider);
      TrelloTargetPort port{
          .setDualSyncBoard = [service](std::string boardId,
                                        std::optional<std::string> listId) { return storeBoard(service, std::move(boardId), std::move(listId)); },
          .pullRemoteChanges = [service] { return pullTrello(service); }};
      return std::make_shared<TrelloDualSyncTargetNotifier>(
          std::move(port), refreshCallback(ref), ref.watch(sharedPreferencesProvider)->getString(TrelloSyncService::kBoardKey));
    },
    {.name = "trelloDualSyncTargetProvider"});

const NotifierProvider<GithubDualSyncTargetNotifier> githubDualSyncTargetProvider(
    [](Ref& ref) {
      std::shared_ptr<GithubSyncService> service = ref.watch(githubSyncServiceProvider);
      return std::make_shared<GithubDualSyncTargetNotifier>(
          [service](std::string fullName) { return storeRepo(service, std::move(fullName)); },
          ref.watch(sharedPreferencesProvider)->getString(GithubSyncService::kRepoKey));
    },
    {.name = "githubDualSyncTargetProvider"});

}  // namespace tovra
