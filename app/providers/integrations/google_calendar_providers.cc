#include "app/providers/integrations/google_calendar_providers.h"

#include <string>
#include <utility>

#include "app/providers/integrations/account_list_port_of.h"
#include "app/providers/integrations/google_multi_account_service_of.h"
#include "app/providers/integrations/integration_provider_kit.h"
#include "app/services/integrations/google_account_store.h"
#include "app/services/integrations/google_calendar_multi_account_service.h"
#include "app/services/integrations/google_calendar_sync_service.h"

namespace tovra {

namespace {

GoogleCalendarMultiAccountService::Hosts calendarHosts(const IntegrationEndpoints& endpoints) {
  return {.apis = endpoints.googleApisUrl};
}

}  // namespace

const Provider<std::shared_ptr<GoogleAccountStore>> googleAccountStoreProvider(
    [](Ref& ref) { return googleAccountStoreOf<GoogleAccountStore>(ref); }, {.name = "googleAccountStoreProvider"});

const Provider<std::shared_ptr<GoogleCalendarMultiAccountService>> googleCalendarMultiAccountServiceProvider(
    [](Ref& ref) {
      return googleMultiAccountServiceOf<GoogleCalendarMultiAccountService>(ref, googleAccountStoreProvider, calendarHosts);
    },
    {.name = "googleCalendarMultiAccountServiceProvider"});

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

// Writes through the multi-account service's token upkeep; both it and the account store outlive the
// service, which holds them by reference.
const Provider<std::shared_ptr<GoogleCalendarSyncService>> googleCalendarSyncServiceProvider(
    [](Ref& ref) {
      std::shared_ptr<GoogleCalendarMultiAccountService> accounts = ref.watch(googleCalendarMultiAccountServiceProvider);
      std::shared_ptr<GoogleAccountStore> store = ref.watch(googleAccountStoreProvider);
      auto events = std::make_shared<GoogleCalendarEventRequests>(*accounts, ref.watch(integrationEndpointsProvider).googleApisUrl);
      auto service = std::make_shared<GoogleCalendarSyncService>(syncDependenciesOf(ref), keptAliveWith(std::move(events), accounts), *store);
      return keptAliveWith(std::move(service), store);
    },
    {.name = "googleCalendarSyncServiceProvider"});

}  // namespace tovra
