#include "app/providers/integrations/todoist_providers.h"

#include "app/providers/integrations/integration_provider_kit.h"
#include "app/services/integrations/todoist_service.h"
#include "app/services/integrations/todoist_sync_service.h"

namespace tovra {

const Provider<std::shared_ptr<TaskImportIntegration>> todoistServiceProvider(
    [](Ref& ref) { return tokenImportService<TodoistService>(ref, IntegrationId::todoist); },
    {.name = "todoistServiceProvider"});

const NotifierProvider<TodoistConnectionNotifier> todoistConnectionProvider(
    [](Ref& ref) { return tokenNotifier<TodoistConnectionNotifier>(ref, todoistServiceProvider); },
    {.name = "todoistConnectionProvider"});

const Provider<std::shared_ptr<TodoistSyncService>> todoistSyncServiceProvider(
    [](Ref& ref) { return trackerSyncService<TodoistSyncService>(ref, IntegrationId::todoist); },
    {.name = "todoistSyncServiceProvider"});

const FutureProvider<ImportableCards> todoistImportableCardsProvider =
    importableCardsOf(todoistConnectionProvider, todoistServiceProvider, "todoistImportableCardsProvider");

}  // namespace tovra
