#include "app/providers/integrations/teams_providers.h"

#include "app/providers/integrations/integration_provider_kit.h"
#include "app/providers/integrations/microsoft_service_provider.h"
#include "app/services/integrations/teams_service.h"

namespace tovra {

const Provider<std::shared_ptr<TeamsService>> teamsServiceProvider(
    [](Ref& ref) { return microsoftService<TeamsService>(ref); },
    {.name = "teamsServiceProvider"});

const NotifierProvider<TeamsConnectionNotifier> teamsConnectionProvider(
    [](Ref& ref) { return authorizationCodeNotifier<TeamsConnectionNotifier>(ref, teamsServiceProvider); },
    {.name = "teamsConnectionProvider"});

const FutureProvider<ImportableCards> teamsImportableCardsProvider =
    importableCardsOf(teamsConnectionProvider, teamsServiceProvider, "teamsImportableCardsProvider");

}  // namespace tovra
