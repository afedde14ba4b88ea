#include "app/providers/integrations/importable_card_providers.h"

#include <memory>
#include <string>
#include <utility>

#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/integrations/account_list_providers.h"
#include "app/providers/integrations/calendar_service_providers.h"
#include "app/providers/integrations/connection_providers.h"
#include "app/providers/integrations/import_service_providers.h"
#include "app/providers/integrations/joined_fetches.h"
#include "app/services/integrations/gmail_multi_account_service.h"
#include "app/services/integrations/jira_service.h"
#include "app/services/integrations/task_import_integration.h"
#include "app/services/integrations/teams_service.h"

namespace tovra {
namespace {

// The service's cards while its connection is connected, else none without a call.
template <typename N, typename Service>
Task<ImportableCards> fetchWhileConnected(Ref ref, const NotifierProvider<N>* connection,
                                          const Provider<std::shared_ptr<Service>>* serviceProvider) {
  ref.watch(dashboardRefreshProvider);
  if (ref.watch(*connection).status != ConnectionStatus::connected) co_return ImportableCards{};
  std::shared_ptr<Service> service = ref.watch(*serviceProvider);
  co_return co_await service->fetchImportableCards();
}

template <typename N, typename Service>
FutureProvider<ImportableCards> cardsOf(const NotifierProvider<N>& connection,
                                        const Provider<std::shared_ptr<Service>>& serviceProvider, std::string name) {
  return FutureProvider<ImportableCards>(
      [connection = &connection, serviceProvider = &serviceProvider](Ref& ref) {
        return fetchWhileConnected(ref, connection, serviceProvider);
      },
      {.name = std::move(name), .retry = noRetry});
}

}  // namespace

const FutureProvider<ImportableCards> asanaImportableCardsProvider =
    cardsOf(asanaConnectionProvider, asanaServiceProvider, "asanaImportableCardsProvider");
const FutureProvider<ImportableCards> githubImportableCardsProvider =
    cardsOf(githubConnectionProvider, githubServiceProvider, "githubImportableCardsProvider");
const FutureProvider<ImportableCards> jiraImportableCardsProvider =
    cardsOf(jiraConnectionProvider, jiraServiceProvider, "jiraImportableCardsProvider");
const FutureProvider<ImportableCards> linearImportableCardsProvider =
    cardsOf(linearConnectionProvider, linearServiceProvider, "linearImportableCardsProvider");
const FutureProvider<ImportableCards> mondayImportableCardsProvider =
    cardsOf(mondayConnectionProvider, mondayServiceProvider, "mondayImportableCardsProvider");
const FutureProvider<ImportableCards> notionImportableCardsProvider =
    cardsOf(notionConnectionProvider, notionServiceProvider, "notionImportableCardsProvider");
const FutureProvider<ImportableCards> slackImportableCardsProvider =
    cardsOf(slackConnectionProvider, slackServiceProvider, "slackImportableCardsProvider");
const FutureProvider<ImportableCards> teamsImportableCardsProvider =
    cardsOf(teamsConnectionProvider, teamsServiceProvider, "teamsImportableCardsProvider");
const FutureProvider<ImportableCards> todoistImportableCardsProvider =
    cardsOf(todoistConnectionProvider, todoistServiceProvider, "todoistImportableCardsProvider");
const FutureProvider<ImportableCards> trelloImportableCardsProvider =
    cardsOf(trelloConnectionProvider, trelloServiceProvider, "trelloImportableCardsProvider");

const FutureProvider<ImportableCards> gmailImportableCardsProvider(
    [](Ref ref) -> Task<ImportableCards> {
      ref.watch(dashboardRefreshProvider);
      const std::vector<IntegrationAccount> accounts = ref.watch(gmailAccountsProvider);
      if (accounts.empty()) co_return ImportableCards{};
      std::shared_ptr<GmailMultiAccountService> service = ref.watch(gmailMultiAccountServiceProvider);
      std::vector<Task<ImportableCards>> fetches;
      for (const IntegrationAccount& account : accounts) fetches.push_back(service->fetchImportableCards(account.id));
      co_return co_await joinSucceededFetches(std::move(fetches), "Gmail account fetch failed");
    },
    {.name = "gmailImportableCardsProvider", .retry = noRetry});

}  // namespace tovra
