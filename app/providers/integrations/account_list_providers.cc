#include "app/providers/integrations/account_list_providers.h"

#include <memory>
#include <string>
#include <utility>

#include "app/platform/prefs/preferences_store.h"
#include "app/providers/core_providers.h"
#include "app/providers/integrations/calendar_service_providers.h"
#include "app/providers/integrations/integration_revocations_provider.h"
#include "app/providers/integrations/refresh_callback.h"
#include "app/services/integrations/gmail_multi_account_service.h"
#include "app/services/integrations/google_account_store.h"
#include "app/services/integrations/google_calendar_multi_account_service.h"

namespace tovra {
namespace {

// The service's attempt as the notifiers hand it on; `service` stays alive while it is begun.
template <typename Service>
Task<AccountConnectionAttempt> beginAttempt(std::shared_ptr<Service> service) {
  GoogleAccountConnectionAttempt attempt = co_await service->beginConnectAccount();
  AccountConnectionAttempt handed;
  handed.authorizationUrl = std::move(attempt.authorizationUrl);
  handed.result = std::move(attempt.account);
  handed.cancel = std::move(attempt.cancel);
  co_return handed;
}

template <typename Service>
AccountListPort accountListPort(std::string providerId, std::shared_ptr<Service> service) {
  AccountListPort port;
  port.providerId = std::move(providerId);
  port.listAccounts = [service] { return service->listAccounts(); };
  port.beginConnectAccount = [service] { return beginAttempt(service); };
  port.disconnectAccount = [service](std::string accountId) { return service->disconnectAccount(std::move(accountId)); };
  return port;
}

}  // namespace

const NotifierProvider<GoogleAccountsNotifier> googleAccountsProvider(
    [](Ref& ref) {
      PreferencesStore* preferences = ref.watch(sharedPreferencesProvider);
      std::shared_ptr<GoogleCalendarMultiAccountService> service = ref.watch(googleCalendarMultiAccountServiceProvider);
      std::shared_ptr<IntegrationRevocations> revocations = ref.watch(integrationRevocationsProvider);
      PrimaryAccountPort primary;
      primary.primaryDualSyncAccountId = [preferences] {
        return preferences->getString(GoogleAccountStore::kPrimaryDualSyncAccountKey);
      };
      primary.setPrimaryDualSyncAccount = [service](std::string accountId) {
        service->setPrimaryDualSyncAccount(accountId);
        return ready();
      };
      primary.clearPrimaryDualSyncAccount = [service] {
        service->clearPrimaryDualSyncAccount();
        return ready();
      };
      return std::make_shared<GoogleAccountsNotifier>(
          accountListPort(GoogleCalendarMultiAccountService::kProviderId, service), std::move(primary),
          refreshCallback(ref), revocations.get());
    },
    {.name = "googleAccountsProvider"});

const NotifierProvider<GmailAccountsNotifier> gmailAccountsProvider(
    [](Ref& ref) {
      std::shared_ptr<GmailMultiAccountService> service = ref.watch(gmailMultiAccountServiceProvider);
      std::shared_ptr<IntegrationRevocations> revocations = ref.watch(integrationRevocationsProvider);
      return std::make_shared<GmailAccountsNotifier>(accountListPort(GmailMultiAccountService::kProviderId, service),
                                                     refreshCallback(ref), revocations.get());
    },
    {.name = "gmailAccountsProvider"});

}  // namespace tovra
