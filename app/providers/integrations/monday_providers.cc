#include "app/providers/integrations/monday_providers.h"

#include "app/providers/integrations/integration_provider_kit.h"
#include "app/services/integrations/monday_service.h"
#include "app/services/integrations/monday_sync_service.h"

namespace tovra {

const Provider<std::shared_ptr<TaskImportIntegration>> mondayServiceProvider(
    [](Ref& ref) { return tokenImportService<MondayService>(ref, IntegrationId::monday); },
    {.name = "mondayServiceProvider"});

const NotifierProvider<MondayConnectionNotifier> mondayConnectionProvider(
    [](Ref& ref) { return tokenNotifier<MondayConnectionNotifier>(ref, mondayServiceProvider); },
    {.name = "mondayConnectionProvider"});

const Provider<std::shared_ptr<MondaySyncService>> mondaySyncServiceProvider(
    [](Ref& ref) { return trackerSyncService<MondaySyncService>(ref, IntegrationId::monday); },
    {.name = "mondaySyncServiceProvider"});

const FutureProvider<ImportableCards> mondayImportableCardsProvider =
    importableCardsOf(mondayConnectionProvider, mondayServiceProvider, "mondayImportableCardsProvider");

}  // namespace tovra
