#include "app/providers/integrations/imported_card_id_providers.h"

#include <memory>
#include <utility>

#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/service_providers.h"
#include "app/services/tasks/task_service.h"

namespace tovra {
namespace {

Task<ImportedCardIds> importedIds(Ref ref, std::string sourceId) {
  ref.watch(dashboardRefreshProvider);
  std::shared_ptr<TaskService> tasks = ref.watch(taskServiceProvider);
  co_return co_await tasks->getImportedExternalIds(std::move(sourceId));
}

}  // namespace

const FutureProviderFamily<ImportedCardIds, IntegrationId> importedCardIdsProvider(
    [](Ref& ref, IntegrationId id) { return importedIds(ref, std::string(integrationRow(id).providerId)); },
    {.name = "importedCardIdsProvider"});

}  // namespace tovra
