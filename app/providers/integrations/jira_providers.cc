#include "app/providers/integrations/jira_providers.h"

#include <utility>

#include "app/providers/integrations/integration_provider_kit.h"
#include "app/services/integrations/jira_service.h"
#include "app/services/integrations/jira_sync_service.h"

namespace tovra {

const Provider<std::shared_ptr<JiraService>> jiraServiceProvider(
    [](Ref& ref) {
      PreferencesStore* preferences = ref.watch(sharedPreferencesProvider);
      std::shared_ptr<IntegrationRevocations> revocations = ref.watch(integrationRevocationsProvider);
      auto service = std::make_shared<JiraService>(*preferences, ref.watch(credentialStoreProvider), nullptr,
                                                   revocations.get());
      return keptAliveWith(std::move(service), revocations);
    },
    {.name = "jiraServiceProvider"});

const NotifierProvider<JiraConnectionNotifier> jiraConnectionProvider(
    [](Ref& ref) {
      std::shared_ptr<JiraService> service = ref.watch(jiraServiceProvider);
      ConnectionPort<JiraCredentials> port;
      port.connect = [service](JiraCredentials entered) {
        return service->connect(std::move(entered.email), std::move(entered.apiToken), std::move(entered.siteUrl));
      };
      fillConnectionPort(port, service);
      return restoredNotifier<JiraConnectionNotifier>(ref, std::move(port));
    },
    {.name = "jiraConnectionProvider"});

const Provider<std::shared_ptr<JiraSyncService>> jiraSyncServiceProvider(
    [](Ref& ref) { return std::make_shared<JiraSyncService>(syncDependenciesOf(ref), ref.watch(credentialStoreProvider)); },
    {.name = "jiraSyncServiceProvider"});

const FutureProvider<ImportableCards> jiraImportableCardsProvider =
    importableCardsOf(jiraConnectionProvider, jiraServiceProvider, "jiraImportableCardsProvider");

}  // namespace tovra
