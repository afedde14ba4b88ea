#include "app/providers/integrations/imported_card_id_providers.h"

#include <memory>
#include <utility>

#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/service_providers.h"
#include "app/services/task_service.h"

namespace tovra {
namespace {

Task<ImportedCardIds> importedIds(Ref ref, std::string sourceId) {
  ref.watch(dashboardRefreshProvider);
  std::shared_ptr<TaskService> tasks = ref.watch(taskServiceProvider);
  co_return co_await tasks->getImportedExternalIds(std::move(sourceId));
}

FutureProvider<ImportedCardIds> idsOf(std::string sourceId, std::string name) {
  return FutureProvider<ImportedCardIds>([sourceId](Ref& ref) { return importedIds(ref, sourceId); },
                                         {.name = std::move(name)});
}

}  // namespace

const FutureProvider<ImportedCardIds> asanaImportedCardIdsProvider = idsOf("asana", "asanaImportedCardIdsProvider");
const FutureProvider<ImportedCardIds> githubImportedCardIdsProvider = idsOf("github", "githubImportedCardIdsProvider");
const FutureProvider<ImportedCardIds> jiraImportedCardIdsProvider = idsOf("jira", "jiraImportedCardIdsProvider");
const FutureProvider<ImportedCardIds> linearImportedCardIdsProvider = idsOf("linear", "linearImportedCardIdsProvider");
const FutureProvider<ImportedCardIds> mondayImportedCardIdsProvider = idsOf("monday", "mondayImportedCardIdsProvider");
const FutureProvider<ImportedCardIds> notionImportedCardIdsProvider = idsOf("notion", "notionImportedCardIdsProvider");
const FutureProvider<ImportedCardIds> slackImportedCardIdsProvider = idsOf("slack", "slackImportedCardIdsProvider");
const FutureProvider<ImportedCardIds> teamsImportedCardIdsProvider = idsOf("teams", "teamsImportedCardIdsProvider");
const FutureProvider<ImportedCardIds> todoistImportedCardIdsProvider =
    idsOf("todoist", "todoistImportedCardIdsProvider");
const FutureProvider<ImportedCardIds> gmailImportedCardIdsProvider = idsOf("gmail", "gmailImportedCardIdsProvider");

}  // namespace tovra
