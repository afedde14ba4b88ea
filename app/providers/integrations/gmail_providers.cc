#include "app/providers/integrations/gmail_providers.h"

#include <utility>
#include <vector>

#include "app/providers/integrations/account_list_port_of.h"
#include "app/providers/integrations/google_multi_account_service_of.h"
#include "app/providers/integrations/integration_provider_kit.h"
#include "app/providers/integrations/joined_fetches.h"
#include "app/services/integrations/gmail_account_store.h"
#include "app/services/integrations/gmail_multi_account_service.h"

namespace tovra {

namespace {

GmailMultiAccountService::Hosts gmailHosts(const IntegrationEndpoints& endpoints) {
  return {.apis = endpoints.googleApisUrl, .gmail = endpoints.integration("gmail").apiUrl};
}

}  // namespace

const Provider<std::shared_ptr<GmailAccountStore>> gmailAccountStoreProvider(
    [](Ref& ref) { return googleAccountStoreOf<GmailAccountStore>(ref); }, {.name = "gmailAccountStoreProvider"});

const Provider<std::shared_ptr<GmailMultiAccountService>> gmailMultiAccountServiceProvider(
    [](Ref& ref) { return googleMultiAccountServiceOf<GmailMultiAccountService>(ref, gmailAccountStoreProvider, gmailHosts); },
    {.name = "gmailMultiAccountServiceProvider"});

const NotifierProvider<GmailAccountsNotifier> gmailAccountsProvider(
    [](Ref& ref) {
      std::shared_ptr<GmailMultiAccountService> service = ref.watch(gmailMultiAccountServiceProvider);
      std::shared_ptr<IntegrationRevocations> revocations = ref.watch(integrationRevocationsProvider);
      return std::make_shared<GmailAccountsNotifier>(accountListPort(GmailMultiAccountService::kProviderId, service),
                                                     refreshCallback(ref), revocations.get());
    },
    {.name = "gmailAccountsProvider"});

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
