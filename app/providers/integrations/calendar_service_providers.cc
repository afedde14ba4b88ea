#include "app/providers/integrations/calendar_service_providers.h"

#include <utility>

#include "app/platform/credentials/credential_store.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/providers/core_providers.h"
#include "app/providers/integrations/integration_endpoints_provider.h"
#include "app/providers/integrations/integration_revocations_provider.h"
#include "app/providers/integrations/kept_alive_with.h"
#include "app/providers/integrations/microsoft_service_provider.h"
#include "app/services/integrations/apple_calendar_service.h"
#include "app/services/integrations/gmail_account_store.h"
#include "app/services/integrations/gmail_multi_account_service.h"
#include "app/services/integrations/google_account_store.h"
#include "app/services/integrations/google_calendar_multi_account_service.h"
#include "app/services/integrations/outlook_calendar_service.h"

namespace tovra {
namespace {

GoogleOAuthClient googleClientOf(const IntegrationEndpoints& endpoints) {
  return GoogleOAuthClient{endpoints.googleIntegrationClientId, endpoints.googleIntegrationClientSecret,
                           endpoints.googleAccountsUrl, endpoints.googleOAuthUrl};
}

}  // namespace

const Provider<std::shared_ptr<OutlookCalendarService>> outlookCalendarServiceProvider(
    [](Ref& ref) { return microsoftService<OutlookCalendarService>(ref); },
    {.name = "outlookCalendarServiceProvider"});

const Provider<std::shared_ptr<CalendarIntegration>> appleCalendarServiceProvider(
    [](Ref& ref) {
      PreferencesStore* preferences = ref.watch(sharedPreferencesProvider);
      std::shared_ptr<IntegrationRevocations> revocations = ref.watch(integrationRevocationsProvider);
      auto service = std::make_shared<AppleCalendarService>(*preferences, ref.watch(engineMessengerProvider), revocations.get());
      return keptAliveWith<CalendarIntegration>(std::move(service), revocations);
    },
    {.name = "appleCalendarServiceProvider"});

const Provider<std::shared_ptr<GoogleAccountStore>> googleAccountStoreProvider(
    [](Ref& ref) {
      return std::make_shared<GoogleAccountStore>(*ref.watch(sharedPreferencesProvider), ref.watch(credentialStoreProvider));
    },
    {.name = "googleAccountStoreProvider"});

const Provider<std::shared_ptr<GoogleCalendarMultiAccountService>> googleCalendarMultiAccountServiceProvider(
    [](Ref& ref) {
      std::shared_ptr<GoogleAccountStore> store = ref.watch(googleAccountStoreProvider);
      const IntegrationEndpoints endpoints = ref.watch(integrationEndpointsProvider);
      std::shared_ptr<IntegrationRevocations> revocations = ref.watch(integrationRevocationsProvider);
      GoogleCalendarMultiAccountService::Hosts hosts;
      hosts.apis = endpoints.googleApisUrl;
      auto service = std::make_shared<GoogleCalendarMultiAccountService>(*store, googleClientOf(endpoints), hosts,
                                                                         nullptr, revocations.get());
      return keptAliveWith(keptAliveWith(std::move(service), revocations), store);
    },
    {.name = "googleCalendarMultiAccountServiceProvider"});

const Provider<std::shared_ptr<GmailAccountStore>> gmailAccountStoreProvider(
    [](Ref& ref) {
      return std::make_shared<GmailAccountStore>(*ref.watch(sharedPreferencesProvider), ref.watch(credentialStoreProvider));
    },
    {.name = "gmailAccountStoreProvider"});

const Provider<std::shared_ptr<GmailMultiAccountService>> gmailMultiAccountServiceProvider(
    [](Ref& ref) {
      std::shared_ptr<GmailAccountStore> store = ref.watch(gmailAccountStoreProvider);
      const IntegrationEndpoints endpoints = ref.watch(integrationEndpointsProvider);
      std::shared_ptr<IntegrationRevocations> revocations = ref.watch(integrationRevocationsProvider);
      GmailMultiAccountService::Hosts hosts;
      hosts.apis = endpoints.googleApisUrl;
      hosts.gmail = endpoints.gmailApiUrl;
      auto service = std::make_shared<GmailMultiAccountService>(*store, googleClientOf(endpoints), hosts, nullptr,
                                                                revocations.get());
      return keptAliveWith(keptAliveWith(std::move(service), revocations), store);
    },
    {.name = "gmailMultiAccountServiceProvider"});

}  // namespace tovra
