#include "app/providers/task_sync_coordinator_providers.h"

#include <algorithm>
#include <vector>

#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/service_providers.h"
#include "app/services/tasks/sync_refresh_fold.h"
#include "app/services/tasks/task_sync_coordinator.h"
#include "app/services/tasks/task_sync_integration.h"

namespace tovra {
namespace {

Duration firstPullDelay(const std::string& providerId) {
  const auto place = std::find(kSyncCoordinatorStartOrder.begin(), kSyncCoordinatorStartOrder.end(), providerId);
  return kFirstPullStagger * (place - kSyncCoordinatorStartOrder.begin());
}

}  // namespace

const Provider<std::shared_ptr<SyncRefreshFold>> syncRefreshFoldProvider(
    [](Ref& ref) {
      auto fold = std::make_shared<SyncRefreshFold>([ref] {
        // The graph may be gone by the time a fold fires.
        if (ref.mounted()) ref.read(dashboardRefreshProvider.notifier()).triggerRefresh();
      });
      ref.onDispose([fold] { fold->cancel(); });
      return fold;
    },
    {.name = "syncRefreshFoldProvider"});

const ProviderFamily<std::shared_ptr<TaskSyncCoordinator>, std::string> taskSyncCoordinatorProvider(
    [](Ref& ref, const std::string& providerId) -> std::shared_ptr<TaskSyncCoordinator> {
      for (const std::shared_ptr<TaskSyncIntegration>& integration : ref.watch(taskSyncIntegrationsProvider)) {
        if (integration->providerId() != providerId) continue;
        std::shared_ptr<SyncRefreshFold> fold = ref.read(syncRefreshFoldProvider);
        auto coordinator = std::make_shared<TaskSyncCoordinator>(integration, [fold] { fold->request(); });
        coordinator->start(firstPullDelay(providerId));
        ref.onDispose([coordinator] { coordinator->stop(); });
        return coordinator;
      }
      return nullptr;
    },
    {.name = "taskSyncCoordinatorProvider"});

}  // namespace tovra
