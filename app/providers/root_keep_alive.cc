#include "app/providers/root_keep_alive.h"

#include <memory>
#include <string>

#include "app/providers/mcp_server_providers.h"
#include "app/providers/service_providers.h"
#include "app/providers/task_sync_coordinator_providers.h"
#include "app/providers/tray/tray_providers.h"
#include "app/services/aggregation/daily_summary_catch_up.h"
#include "app/services/analytics/daily_usage_reporter.h"
#include "app/services/mcp/mcp_http_server.h"
#include "app/services/tasks/task_sync_coordinator.h"

namespace tovra {

std::vector<ProviderSubscription> keepRootProvidersAlive(ProviderContainer& container) {
  std::vector<ProviderSubscription> alive;
  alive.push_back(container.listen(trayControllerProvider, [](const auto&, const auto&) {}));
  alive.push_back(container.listen(mcpServerProvider, [](const std::shared_ptr<McpHttpServer>&,
                                                         const std::shared_ptr<McpHttpServer>&) {}));
  for (std::string_view providerId : kSyncCoordinatorStartOrder) {
    alive.push_back(container.listen(taskSyncCoordinatorProvider(std::string(providerId)),
                                     [](const std::shared_ptr<TaskSyncCoordinator>&, const std::shared_ptr<TaskSyncCoordinator>&) {}));
  }
  using Reporter = std::shared_ptr<DailyUsageReporter>;
  alive.push_back(container.listen(dailyUsageReporterProvider, [](const Reporter&, const Reporter&) {}));
  using CatchUp = std::shared_ptr<DailySummaryCatchUp>;
  alive.push_back(container.listen(dailySummaryCatchUpProvider, [](const CatchUp&, const CatchUp&) {}));
  return alive;
}

}  // namespace tovra
