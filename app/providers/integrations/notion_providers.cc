#include "app/providers/integrations/notion_providers.h"

#include "app/providers/integrations/integration_provider_kit.h"
#include "app/services/integrations/notion_service.h"
#include "app/services/integrations/notion_sync_service.h"

namespace tovra {

const Provider<std::shared_ptr<TaskImportIntegration>> notionServiceProvider(
    [](Ref& ref) { return tokenImportService<NotionService>(ref, IntegrationId::notion); },
    {.name = "notionServiceProvider"});

const NotifierProvider<NotionConnectionNotifier> notionConnectionProvider(
    [](Ref& ref) { return tokenNotifier<NotionConnectionNotifier>(ref, notionServiceProvider); },
    {.name = "notionConnectionProvider"});

const Provider<std::shared_ptr<NotionSyncService>> notionSyncServiceProvider(
    [](Ref& ref) { return trackerSyncService<NotionSyncService>(ref, IntegrationId::notion); },
    {.name = "notionSyncServiceProvider"});

const FutureProvider<ImportableCards> notionImportableCardsProvider =
    importableCardsOf(notionConnectionProvider, notionServiceProvider, "notionImportableCardsProvider");

}  // namespace tovra
