#include "app/providers/integrations/import_service_providers.h"

#include <string>
#include <utility>

#include "app/platform/credentials/credential_store.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/providers/core_providers.h"
#include "app/providers/integrations/integration_endpoints_provider.h"
#include "app/providers/integrations/integration_revocations_provider.h"
#include "app/providers/integrations/kept_alive_with.h"
#include "app/providers/integrations/microsoft_service_provider.h"
#include "app/services/integrations/asana_service.h"
#include "app/services/integrations/github_service.h"
#include "app/services/integrations/jira_service.h"
#include "app/services/integrations/linear_service.h"
#include "app/services/integrations/monday_service.h"
#include "app/services/integrations/notion_service.h"
#include "app/services/integrations/slack_service.h"
#include "app/services/integrations/teams_service.h"
#include "app/services/integrations/todoist_service.h"
#include "app/services/integrations/trello_service.h"

namespace tovra {
namespace {

// A token service on its host: (preferences, credentials, host, own HTTP client, revocations).
template <typename Service>
std::shared_ptr<TaskImportIntegration> tokenService(Ref& ref, std::string IntegrationEndpoints::*host) {
  PreferencesStore* preferences = ref.watch(sharedPreferencesProvider);
  std::shared_ptr<CredentialStore> credentials = ref.watch(credentialStoreProvider);
  const IntegrationEndpoints endpoints = ref.watch(integrationEndpointsProvider);
  std::shared_ptr<IntegrationRevocations> revocations = ref.watch(integrationRevocationsProvider);
  auto service = std::make_shared<Service>(*preferences, std::move(credentials), endpoints.*host, nullptr,
                                           revocations.get());
  return keptAliveWith<TaskImportIntegration>(std::move(service), revocations);
}

}  // namespace

const Provider<std::shared_ptr<TaskImportIntegration>> asanaServiceProvider(
    [](Ref& ref) { return tokenService<AsanaService>(ref, &IntegrationEndpoints::asanaApiUrl); },
    {.name = "asanaServiceProvider"});

const Provider<std::shared_ptr<TaskImportIntegration>> githubServiceProvider(
    [](Ref& ref) { return tokenService<GithubService>(ref, &IntegrationEndpoints::githubApiUrl); },
    {.name = "githubServiceProvider"});

const Provider<std::shared_ptr<JiraService>> jiraServiceProvider(
    [](Ref& ref) {
      PreferencesStore* preferences = ref.watch(sharedPreferencesProvider);
      std::shared_ptr<IntegrationRevocations> revocations = ref.watch(integrationRevocationsProvider);
      auto service = std::make_shared<JiraService>(*preferences, ref.watch(credentialStoreProvider), nullptr,
                                                   revocations.get());
      return keptAliveWith(std::move(service), revocations);
    },
    {.name = "jiraServiceProvider"});

const Provider<std::shared_ptr<TaskImportIntegration>> linearServiceProvider(
    [](Ref& ref) { return tokenService<LinearService>(ref, &IntegrationEndpoints::linearApiUrl); },
    {.name = "linearServiceProvider"});

const Provider<std::shared_ptr<TaskImportIntegration>> mondayServiceProvider(
    [](Ref& ref) { return tokenService<MondayService>(ref, &IntegrationEndpoints::mondayApiUrl); },
    {.name = "mondayServiceProvider"});

const Provider<std::shared_ptr<TaskImportIntegration>> notionServiceProvider(
    [](Ref& ref) { return tokenService<NotionService>(ref, &IntegrationEndpoints::notionApiUrl); },
    {.name = "notionServiceProvider"});

const Provider<std::shared_ptr<TaskImportIntegration>> slackServiceProvider(
    [](Ref& ref) { return tokenService<SlackService>(ref, &IntegrationEndpoints::slackApiUrl); },
    {.name = "slackServiceProvider"});

const Provider<std::shared_ptr<TaskImportIntegration>> todoistServiceProvider(
    [](Ref& ref) { return tokenService<TodoistService>(ref, &IntegrationEndpoints::todoistApiUrl); },
    {.name = "todoistServiceProvider"});

const Provider<std::shared_ptr<TaskImportIntegration>> trelloServiceProvider(
    [](Ref& ref) { return tokenService<TrelloService>(ref, &IntegrationEndpoints::trelloApiUrl); },
    {.name = "trelloServiceProvider"});

const Provider<std::shared_ptr<TeamsService>> teamsServiceProvider(
    [](Ref& ref) { return microsoftService<TeamsService>(ref); },
    {.name = "teamsServiceProvider"});

}  // namespace tovra
