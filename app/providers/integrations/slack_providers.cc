#include "app/providers/integrations/slack_providers.h"

#include "app/providers/integrations/integration_provider_kit.h"
#include "app/services/integrations/slack_service.h"

namespace tovra {

const Provider<std::shared_ptr<TaskImportIntegration>> slackServiceProvider(
    [](Ref& ref) { return tokenImportService<SlackService>(ref, IntegrationId::slack); },
    {.name = "slackServiceProvider"});

const NotifierProvider<SlackConnectionNotifier> slackConnectionProvider(
    [](Ref& ref) { return tokenNotifier<SlackConnectionNotifier>(ref, slackServiceProvider); },
    {.name = "slackConnectionProvider"});

const FutureProvider<ImportableCards> slackImportableCardsProvider =
    importableCardsOf(slackConnectionProvider, slackServiceProvider, "slackImportableCardsProvider");

}  // namespace tovra
