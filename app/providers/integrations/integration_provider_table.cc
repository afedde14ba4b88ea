#include "app/providers/integrations/integration_provider_table.h"

#include <algorithm>

#include "app/providers/integrations/account_list_providers.h"
#include "app/providers/integrations/connection_providers.h"
#include "app/providers/integrations/sync_service_providers.h"
#include "app/services/integrations/apple_calendar_sync_service.h"
#include "app/services/integrations/asana_sync_service.h"
#include "app/services/integrations/github_sync_service.h"
#include "app/services/integrations/google_calendar_sync_service.h"
#include "app/services/integrations/jira_sync_service.h"
#include "app/services/integrations/linear_sync_service.h"
#include "app/services/integrations/monday_sync_service.h"
#include "app/services/integrations/notion_sync_service.h"
#include "app/services/integrations/outlook_calendar_sync_service.h"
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

using I = IntegrationId;

// In catalogue order.
constexpr IntegrationProviders kProviders[] = {
    {I::googleCalendar, googleCalendarStatus, syncIn<googleCalendarSyncServiceProvider>, nullptr},
    {I::appleCalendar, statusIn<appleCalendarConnectionProvider>, syncIn<appleCalendarSyncServiceProvider>, nullptr},
    {I::outlookCalendar, statusIn<outlookConnectionProvider>, syncIn<outlookCalendarSyncServiceProvider>, nullptr},
    {I::trello, statusIn<trelloConnectionProvider>, syncIn<trelloSyncServiceProvider>, &trelloImportableCardsProvider},
    {I::github, statusIn<githubConnectionProvider>, syncIn<githubSyncServiceProvider>, &githubImportableCardsProvider},
    {I::asana, statusIn<asanaConnectionProvider>, syncIn<asanaSyncServiceProvider>, &asanaImportableCardsProvider},
    {I::monday, statusIn<mondayConnectionProvider>, syncIn<mondaySyncServiceProvider>, &mondayImportableCardsProvider},
    {I::jira, statusIn<jiraConnectionProvider>, syncIn<jiraSyncServiceProvider>, &jiraImportableCardsProvider},
    {I::linear, statusIn<linearConnectionProvider>, syncIn<linearSyncServiceProvider>, &linearImportableCardsProvider},
    {I::todoist, statusIn<todoistConnectionProvider>, syncIn<todoistSyncServiceProvider>, &todoistImportableCardsProvider},
    {I::notion, statusIn<notionConnectionProvider>, syncIn<notionSyncServiceProvider>, &notionImportableCardsProvider},
    {I::slack, statusIn<slackConnectionProvider>, nullptr, &slackImportableCardsProvider},
    {I::teams, statusIn<teamsConnectionProvider>, nullptr, &teamsImportableCardsProvider},
    {I::gmail, gmailStatus, nullptr, &gmailImportableCardsProvider},
};
constexpr bool inCatalogueOrder() {
  if (std::size(kProviders) != kIntegrations.size()) return false;
  for (std::size_t i = 0; i < kIntegrations.size(); ++i)
    if (kProviders[i].id != kIntegrations[i].id) return false;
  return true;
}
static_assert(inCatalogueOrder(), "one factory row per catalogue row, in its order");

}  // namespace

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
