#include "app/providers/integrations/sync_service_providers.h"

#include <utility>

#include "app/providers/core_providers.h"
#include "app/providers/integrations/calendar_service_providers.h"
#include "app/providers/integrations/integration_endpoints_provider.h"
#include "app/providers/integrations/kept_alive_with.h"
#include "app/services/integrations/apple_calendar_sync_service.h"
#include "app/services/integrations/asana_sync_service.h"
#include "app/services/integrations/github_sync_service.h"
#include "app/services/integrations/google_account_store.h"
#include "app/services/integrations/google_calendar_multi_account_service.h"
#include "app/services/integrations/google_calendar_sync_service.h"
#include "app/services/integrations/jira_sync_service.h"
#include "app/services/integrations/linear_sync_service.h"
#include "app/services/integrations/monday_sync_service.h"
#include "app/services/integrations/notion_sync_service.h"
#include "app/services/integrations/outlook_calendar_service.h"
#include "app/services/integrations/outlook_calendar_sync_service.h"
#include "app/services/integrations/todoist_sync_service.h"
#include "app/services/integrations/trello_sync_service.h"

namespace tovra {
namespace {

TaskSyncServiceBase::Dependencies dependenciesOf(Ref& ref) {
  return {.repository = ref.watch(appRepositoryProvider),
          .preferences = ref.watch(sharedPreferencesProvider),
          .currentUserId = currentUserIdOf(ref.read(supabaseServiceProvider))};
}

// A tracker service over its host (the member of the endpoints named by `host`).
template <typename Service>
std::shared_ptr<Service> trackerService(Ref& ref, std::string IntegrationEndpoints::*host) {
  return std::make_shared<Service>(dependenciesOf(ref), ref.watch(credentialStoreProvider),
                                   ref.watch(integrationEndpointsProvider).*host);
}

}  // namespace

// Writes through the multi-account service's token upkeep; both it and the account store outlive the
// service, which holds them by reference.
const Provider<std::shared_ptr<GoogleCalendarSyncService>> googleCalendarSyncServiceProvider(
    [](Ref& ref) {
      std::shared_ptr<GoogleCalendarMultiAccountService> accounts = ref.watch(googleCalendarMultiAccountServiceProvider);
      std::shared_ptr<GoogleAccountStore> store = ref.watch(googleAccountStoreProvider);
      auto events = std::make_shared<GoogleCalendarEventRequests>(*accounts, ref.watch(integrationEndpointsProvider).googleApisUrl);
      auto service = std::make_shared<GoogleCalendarSyncService>(dependenciesOf(ref), keptAliveWith(std::move(events), accounts), *store);
      return keptAliveWith(std::move(service), store);
    },
    {.name = "googleCalendarSyncServiceProvider"});

// Writes through the Outlook calendar service's Graph connection, which it keeps alive.
const Provider<std::shared_ptr<OutlookCalendarSyncService>> outlookCalendarSyncServiceProvider(
    [](Ref& ref) {
      std::shared_ptr<OutlookCalendarService> outlook = ref.watch(outlookCalendarServiceProvider);
      auto events = std::make_shared<OutlookEventRequests>(outlook->graph());
      return std::make_shared<OutlookCalendarSyncService>(dependenciesOf(ref), keptAliveWith(std::move(events), outlook));
    },
    {.name = "outlookCalendarSyncServiceProvider"});

// Its own calls on the calendar channel; the connection state is the Apple calendar service's stored flag.
const Provider<std::shared_ptr<AppleCalendarSyncService>> appleCalendarSyncServiceProvider(
    [](Ref& ref) {
      return std::make_shared<AppleCalendarSyncService>(dependenciesOf(ref),
                                                        std::make_shared<AppleCalendarEventCalls>(ref.watch(engineMessengerProvider)));
    },
    {.name = "appleCalendarSyncServiceProvider"});

const Provider<std::shared_ptr<TodoistSyncService>> todoistSyncServiceProvider(
    [](Ref& ref) { return trackerService<TodoistSyncService>(ref, &IntegrationEndpoints::todoistApiUrl); },
    {.name = "todoistSyncServiceProvider"});

const Provider<std::shared_ptr<TrelloSyncService>> trelloSyncServiceProvider(
    [](Ref& ref) { return trackerService<TrelloSyncService>(ref, &IntegrationEndpoints::trelloApiUrl); },
    {.name = "trelloSyncServiceProvider"});

const Provider<std::shared_ptr<GithubSyncService>> githubSyncServiceProvider(
    [](Ref& ref) { return trackerService<GithubSyncService>(ref, &IntegrationEndpoints::githubApiUrl); },
    {.name = "githubSyncServiceProvider"});

const Provider<std::shared_ptr<AsanaSyncService>> asanaSyncServiceProvider(
    [](Ref& ref) { return trackerService<AsanaSyncService>(ref, &IntegrationEndpoints::asanaApiUrl); },
    {.name = "asanaSyncServiceProvider"});

// Jira's host is the site the user connected, kept with its credentials.
const Provider<std::shared_ptr<JiraSyncService>> jiraSyncServiceProvider(
    [](Ref& ref) { return std::make_shared<JiraSyncService>(dependenciesOf(ref), ref.watch(credentialStoreProvider)); },
    {.name = "jiraSyncServiceProvider"});

const Provider<std::shared_ptr<LinearSyncService>> linearSyncServiceProvider(
    [](Ref& ref) { return trackerService<LinearSyncService>(ref, &IntegrationEndpoints::linearApiUrl); },
    {.name = "linearSyncServiceProvider"});

const Provider<std::shared_ptr<MondaySyncService>> mondaySyncServiceProvider(
    [](Ref& ref) { return trackerService<MondaySyncService>(ref, &IntegrationEndpoints::mondayApiUrl); },
    {.name = "mondaySyncServiceProvider"});

const Provider<std::shared_ptr<NotionSyncService>> notionSyncServiceProvider(
    [](Ref& ref) { return trackerService<NotionSyncService>(ref, &IntegrationEndpoints::notionApiUrl); },
    {.name = "notionSyncServiceProvider"});

}  // namespace tovra
