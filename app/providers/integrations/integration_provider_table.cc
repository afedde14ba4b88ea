#include "app/providers/integrations/integration_provider_table.h"

#include <algorithm>

#include "app/providers/integrations/apple_calendar_providers.h"
#include "app/providers/integrations/asana_providers.h"
#include "app/providers/integrations/connection_binding.h"
#include "app/providers/integrations/github_providers.h"
#include "app/providers/integrations/gmail_providers.h"
#include "app/providers/integrations/google_calendar_providers.h"
#include "app/providers/integrations/jira_providers.h"
#include "app/providers/integrations/linear_providers.h"
#include "app/providers/integrations/monday_providers.h"
#include "app/providers/integrations/notion_providers.h"
#include "app/providers/integrations/outlook_calendar_providers.h"
#include "app/providers/integrations/slack_providers.h"
#include "app/providers/integrations/teams_providers.h"
#include "app/providers/integrations/todoist_providers.h"
#include "app/providers/integrations/trello_providers.h"
#include "app/services/integrations/apple_calendar_sync_service.h"
#include "app/services/integrations/asana_sync_service.h"
#include "app/services/integrations/calendar_integration.h"
#include "app/services/integrations/github_sync_service.h"
#include "app/services/integrations/google_calendar_multi_account_service.h"
#include "app/services/integrations/google_calendar_sync_service.h"
#include "app/services/integrations/jira_sync_service.h"
#include "app/services/integrations/linear_sync_service.h"
#include "app/services/integrations/monday_sync_service.h"
#include "app/services/integrations/notion_sync_service.h"
#include "app/services/integrations/outlook_calendar_service.h"
#include "app/services/integrations/outlook_calendar_sync_service.h"
#include "app/services/integrations/teams_service.h"
#include "app/services/integrations/todoist_sync_service.h"
#include "app/services/integrations/trello_sync_service.h"

namespace tovra {
namespace {

template <const auto& connection>
ConnectionStatus statusIn(Ref& ref) {
  return ref.watch(connection).status;
}

template <const auto& service>
std::shared_ptr<TaskSyncIntegration> syncIn(Ref& ref) {
  return ref.watch(service);
}

ConnectionStatus googleCalendarStatus(Ref& ref) {
  return ref.watch(googleAccountsProvider).accounts.empty() ? ConnectionStatus::disconnected
                                                            : ConnectionStatus::connected;
}

ConnectionStatus gmailStatus(Ref& ref) {
  return ref.watch(gmailAccountsProvider).empty() ? ConnectionStatus::disconnected : ConnectionStatus::connected;
}

template <const auto& connection, const auto& service>
void connectedCalendarDay(Ref& ref, DateTime day, DayEventFetches& fetches) {
  if (ref.watch(connection).status == ConnectionStatus::connected) fetches.push_back(ref.watch(service)->fetchEventsForDay(day));
}

void googleCalendarDay(Ref& ref, DateTime day, DayEventFetches& fetches) {
  const GoogleAccountsState google = ref.watch(googleAccountsProvider);
  std::shared_ptr<GoogleCalendarMultiAccountService> calendar = ref.watch(googleCalendarMultiAccountServiceProvider);
  for (const IntegrationAccount& account : google.accounts) fetches.push_back(calendar->fetchEventsForDay(account.id, day));
}

using I = IntegrationId;

// In catalogue order.
constexpr IntegrationProviders kProviders[] = {
    {I::googleCalendar, googleCalendarStatus, syncIn<googleCalendarSyncServiceProvider>, nullptr, googleCalendarDay},
    {I::appleCalendar, statusIn<appleCalendarConnectionProvider>, syncIn<appleCalendarSyncServiceProvider>, nullptr,
     connectedCalendarDay<appleCalendarConnectionProvider, appleCalendarServiceProvider>},
    {I::outlookCalendar, statusIn<outlookConnectionProvider>, syncIn<outlookCalendarSyncServiceProvider>, nullptr,
     connectedCalendarDay<outlookConnectionProvider, outlookCalendarServiceProvider>},
    {I::trello, statusIn<trelloConnectionProvider>, syncIn<trelloSyncServiceProvider>, &trelloImportableCardsProvider, nullptr},
    {I::github, statusIn<githubConnectionProvider>, syncIn<githubSyncServiceProvider>, &githubImportableCardsProvider, nullptr},
    {I::asana, statusIn<asanaConnectionProvider>, syncIn<asanaSyncServiceProvider>, &asanaImportableCardsProvider, nullptr},
    {I::monday, statusIn<mondayConnectionProvider>, syncIn<mondaySyncServiceProvider>, &mondayImportableCardsProvider, nullptr},
    {I::jira, statusIn<jiraConnectionProvider>, syncIn<jiraSyncServiceProvider>, &jiraImportableCardsProvider, nullptr},
    {I::linear, statusIn<linearConnectionProvider>, syncIn<linearSyncServiceProvider>, &linearImportableCardsProvider, nullptr},
    {I::todoist, statusIn<todoistConnectionProvider>, syncIn<todoistSyncServiceProvider>, &todoistImportableCardsProvider, nullptr},
    {I::notion, statusIn<notionConnectionProvider>, syncIn<notionSyncServiceProvider>, &notionImportableCardsProvider, nullptr},
    {I::slack, statusIn<slackConnectionProvider>, nullptr, &slackImportableCardsProvider, nullptr},
    {I::teams, statusIn<teamsConnectionProvider>, nullptr, &teamsImportableCardsProvider, nullptr},
    {I::gmail, gmailStatus, nullptr, &gmailImportableCardsProvider, nullptr},
};
constexpr bool inCatalogueOrder() {
  if (std::size(kProviders) != kIntegrations.size()) return false;
  for (std::size_t i = 0; i < kIntegrations.size(); ++i)
    if (kProviders[i].id != kIntegrations[i].id) return false;
  return true;
}
static_assert(inCatalogueOrder(), "one factory row per catalogue row, in its order");

template <const auto& connection>
ConnectionBinding tokenIn(ProviderContainer& container) {
  return tokenBinding(container, connection);
}

template <const auto& connection, const auto& service>
ConnectionBinding signInIn(ProviderContainer& container) {
  return signInBinding(container, connection, service);
}

// The site-token tile's fields: site, e-mail, token.
ConnectionBinding jiraIn(ProviderContainer& container) {
  ConnectionBinding binding = readAndListen(container, jiraConnectionProvider);
  ProviderContainer* graph = &container;
  binding.connect = [graph](std::vector<std::string> fields) -> Task<bool> {
    fields.resize(3);
    std::shared_ptr<JiraConnectionNotifier> notifier = graph->read(jiraConnectionProvider.notifier()).shared_from_this();
    return notifier->connect(
        JiraCredentials{.email = std::move(fields[1]), .apiToken = std::move(fields[2]), .siteUrl = std::move(fields[0])});
  };
  return binding;
}

struct BindingRow {
  IntegrationId id;
  ConnectionBinding (*bind)(ProviderContainer& container);
};

// The integrations whose tile is a token, code or site-token one.
constexpr BindingRow kBindings[] = {
    {I::outlookCalendar, signInIn<outlookConnectionProvider, outlookCalendarServiceProvider>},
    {I::asana, tokenIn<asanaConnectionProvider>},
    {I::monday, tokenIn<mondayConnectionProvider>},
    {I::jira, jiraIn},
    {I::linear, tokenIn<linearConnectionProvider>},
    {I::todoist, tokenIn<todoistConnectionProvider>},
    {I::notion, tokenIn<notionConnectionProvider>},
    {I::slack, tokenIn<slackConnectionProvider>},
    {I::teams, signInIn<teamsConnectionProvider, teamsServiceProvider>},
};

constexpr bool bindsEveryPastedTile() {
  for (const IntegrationRow& row : kIntegrations) {
    bool bound = false;
    for (const BindingRow& binding : kBindings) bound = bound || binding.id == row.id;
    if (bound != (row.tile != TileKind::own)) return false;
  }
  return true;
}
static_assert(bindsEveryPastedTile(), "a binding for every token, code and site-token tile, and no other");

}  // namespace

ConnectionBinding integrationConnectionBinding(ProviderContainer& container, IntegrationId id) {
  for (const BindingRow& row : kBindings)
    if (row.id == id) return row.bind(container);
  return {};
}

const IntegrationProviders& integrationProviders(IntegrationId id) {
  return kProviders[static_cast<std::size_t>(id)];
}

const ProviderFamily<ConnectionStatus, IntegrationId> integrationStatusProvider(
    [](Ref& ref, IntegrationId id) { return integrationProviders(id).status(ref); },
    {.name = "integrationStatusProvider"});

std::vector<std::shared_ptr<TaskSyncIntegration>> syncServicesOf(Ref& ref, IntegrationKind kind) {
  std::vector<const IntegrationRow*> rows;
  for (const IntegrationRow& row : kIntegrations)
    if (row.kind == kind && isTaskSync(row)) rows.push_back(&row);
  std::sort(rows.begin(), rows.end(),
            [](const IntegrationRow* a, const IntegrationRow* b) { return a->claimOrder < b->claimOrder; });
  std::vector<std::shared_ptr<TaskSyncIntegration>> services;
  for (const IntegrationRow* row : rows) services.push_back(integrationProviders(row->id).syncService(ref));
  return services;
}

}  // namespace tovra
