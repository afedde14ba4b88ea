#include "app/providers/integrations/asana_providers.h"

#include "app/providers/integrations/integration_provider_kit.h"
#include "app/services/integrations/asana_service.h"
#include "app/services/integrations/asana_sync_service.h"

namespace tovra {

const Provider<std::shared_ptr<TaskImportIntegration>> asanaServiceProvider(
    [](Ref& ref) { return tokenImportService<AsanaService>(ref, IntegrationId::asana); },
    {.name = "asanaServiceProvider"});

const NotifierProvider<AsanaConnectionNotifier> asanaConnectionProvider(
    [](Ref& ref) { return tokenNotifier<AsanaConnectionNotifier>(ref, asanaServiceProvider); },
    {.name = "asanaConnectionProvider"});

const Provider<std::shared_ptr<AsanaSyncService>> asanaSyncServiceProvider(
    [](Ref& ref) { return trackerSyncService<AsanaSyncService>(ref, IntegrationId::asana); },
    {.name = "asanaSyncServiceProvider"});

const FutureProvider<ImportableCards> asanaImportableCardsProvider =
    importableCardsOf(asanaConnectionProvider, asanaServiceProvider, "asanaImportableCardsProvider");

}  // namespace tovra
