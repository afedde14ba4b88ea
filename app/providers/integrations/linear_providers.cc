#include "app/providers/integrations/linear_providers.h"

#include "app/providers/integrations/integration_provider_kit.h"
#include "app/services/integrations/linear_service.h"
#include "app/services/integrations/linear_sync_service.h"

namespace tovra {

const Provider<std::shared_ptr<TaskImportIntegration>> linearServiceProvider(
    [](Ref& ref) { return tokenImportService<LinearService>(ref, IntegrationId::linear); },
    {.name = "linearServiceProvider"});

const NotifierProvider<LinearConnectionNotifier> linearConnectionProvider(
    [](Ref& ref) { return tokenNotifier<LinearConnectionNotifier>(ref, linearServiceProvider); },
    {.name = "linearConnectionProvider"});

const Provider<std::shared_ptr<LinearSyncService>> linearSyncServiceProvider(
    [](Ref& ref) { return trackerSyncService<LinearSyncService>(ref, IntegrationId::linear); },
    {.name = "linearSyncServiceProvider"});

const FutureProvider<ImportableCards> linearImportableCardsProvider =
    importableCardsOf(linearConnectionProvider, linearServiceProvider, "linearImportableCardsProvider");

}  // namespace tovra
