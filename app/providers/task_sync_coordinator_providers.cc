#include "app/providers/task_sync_coordinator_providers.h"

#include <vector>

#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/service_providers.h"
#include "app/services/integrations/task_sync_integration.h"
#include "app/services/task_sync_coordinator.h"

namespace tovra {

const ProviderFamily<std::shared_ptr<TaskSyncCoordinator>, std::string> taskSyncCoordinatorProvider(
    [](Ref& ref, const std::string& providerId) -> std::shared_ptr<TaskSyncCoordinator> {
      for (const std::shared_ptr<TaskSyncIntegration>& integration : ref.watch(taskSyncIntegrationsProvider)) {
        if (integration->providerId() != providerId) continue;
        auto coordinator = std::make_shared<TaskSyncCoordinator>(integration, [ref] {
          // A pull may end after the coordinator was disposed; the graph has moved on then.
          if (ref.mounted()) ref.read(dashboardRefreshProvider.notifier()).triggerRefresh();
        });
        coordinator->start();
        ref.onDispose([coordinator] { coordinator->stop(); });
        return coordinator;
      }
      return nullptr;
    },
    {.name = "taskSyncCoordinatorProvider"});

}  // namespace tovra
