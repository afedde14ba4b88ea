#include "app/providers/integrations/sync_service_providers.h"

#include <utility>

#include "app/providers/core_providers.h"
#include "app/providers/integrations/integration_endpoints_provider.h"
#include "app/services/integrations/asana_sync_service.h"
#include "app/services/integrations/github_sync_service.h"
#include "app/services/integrations/jira_sync_service.h"
#include "app/services/integrations/linear_sync_service.h"
#include "app/services/integrations/monday_sync_service.h"
#include "app/services/integrations/notion_sync_service.h"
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
