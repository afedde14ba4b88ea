#include "app/providers/integrations/connection_providers.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/core/async/spawn.h"
#include "app/providers/integrations/calendar_service_providers.h"
#include "app/providers/integrations/import_service_providers.h"
#include "app/providers/integrations/integration_endpoints_provider.h"
#include "app/providers/integrations/integration_revocations_provider.h"
#include "app/providers/integrations/refresh_callback.h"
#include "app/services/integrations/calendar_integration.h"
#include "app/services/integrations/jira_service.h"
#include "app/services/integrations/outlook_calendar_service.h"
#include "app/services/integrations/task_import_integration.h"
#include "app/services/integrations/teams_service.h"

namespace tovra {
namespace {

constexpr const char* kTag = "Providers";

// The notifier over `port`, listening for revocations, with its stored connection restored once.
template <typename N, typename Credential>
std::shared_ptr<N> restoredNotifier(Ref& ref, ConnectionPort<Credential> port) {
  std::shared_ptr<IntegrationRevocations> revocations = ref.watch(integrationRevocationsProvider);
  auto notifier = std::make_shared<N>(std::move(port), refreshCallback(ref), revocations.get());
  spawn(notifier->restore(), kTag);
  return notifier;
}

// The label and the stored-credential check every token service shares.
template <typename Service>
void fillCommon(ConnectionPort<std::string>& port, std::shared_ptr<Service> service) {
  port.disconnect = [service] { return service->disconnect(); };
  port.isConnected = [service] { return service->isConnected(); };
  port.accountLabel = [service]() -> Task<std::optional<std::string>> { return ready(service->connectedAccountName()); };
}

// A pasted token handed over with `key` as the credential's other half (empty where there is none).
template <typename N>
std::shared_ptr<N> tokenNotifier(Ref& ref, const Provider<std::shared_ptr<TaskImportIntegration>>& provider,
                                 std::string key = "") {
  std::shared_ptr<TaskImportIntegration> service = ref.watch(provider);
  ConnectionPort<std::string> port;
  port.connect = [service, key](std::string token) { return service->connect(key, std::move(token), std::nullopt); };
  fillCommon(port, service);
  return restoredNotifier<N>(ref, std::move(port));
}

}  // namespace

const NotifierProvider<CalendarConnectionNotifier> appleCalendarConnectionProvider(
    [](Ref& ref) {
      std::shared_ptr<CalendarIntegration> service = ref.watch(appleCalendarServiceProvider);
      ConnectionPort<NoCredential> port;
      port.connect = [service](NoCredential) { return service->connect(); };
      port.disconnect = [service] { return service->disconnect(); };
      port.isConnected = [service] { return service->isConnected(); };
      port.accountLabel = [service]() -> Task<std::optional<std::string>> {
        return ready(service->connectedAccountEmail());
      };
      return restoredNotifier<CalendarConnectionNotifier>(ref, std::move(port));
    },
    {.name = "appleCalendarConnectionProvider"});

const NotifierProvider<OutlookConnectionNotifier> outlookConnectionProvider(
    [](Ref& ref) {
      std::shared_ptr<OutlookCalendarService> service = ref.watch(outlookCalendarServiceProvider);
      ConnectionPort<std::string> port;
      port.connect = [service](std::string code) { return service->connectWithAuthorizationCode(std::move(code)); };
      port.disconnect = [service] { return service->disconnect(); };
      port.isConnected = [service] { return service->isConnected(); };
      port.accountLabel = [service]() -> Task<std::optional<std::string>> {
        return ready(service->connectedAccountEmail());
      };
      return restoredNotifier<OutlookConnectionNotifier>(ref, std::move(port));
    },
    {.name = "outlookConnectionProvider"});

const NotifierProvider<TrelloConnectionNotifier> trelloConnectionProvider(
    [](Ref& ref) {
      return tokenNotifier<TrelloConnectionNotifier>(ref, trelloServiceProvider,
                                                     ref.watch(integrationEndpointsProvider).trelloAppKey);
    },
    {.name = "trelloConnectionProvider"});

const NotifierProvider<GithubConnectionNotifier> githubConnectionProvider(
    [](Ref& ref) { return tokenNotifier<GithubConnectionNotifier>(ref, githubServiceProvider); },
    {.name = "githubConnectionProvider"});

const NotifierProvider<AsanaConnectionNotifier> asanaConnectionProvider(
    [](Ref& ref) { return tokenNotifier<AsanaConnectionNotifier>(ref, asanaServiceProvider); },
    {.name = "asanaConnectionProvider"});

const NotifierProvider<MondayConnectionNotifier> mondayConnectionProvider(
    [](Ref& ref) { return tokenNotifier<MondayConnectionNotifier>(ref, mondayServiceProvider); },
    {.name = "mondayConnectionProvider"});

const NotifierProvider<JiraConnectionNotifier> jiraConnectionProvider(
    [](Ref& ref) {
      std::shared_ptr<JiraService> service = ref.watch(jiraServiceProvider);
      ConnectionPort<JiraCredentials> port;
      port.connect = [service](JiraCredentials entered) {
        return service->connect(std::move(entered.email), std::move(entered.apiToken), std::move(entered.siteUrl));
      };
      port.disconnect = [service] { return service->disconnect(); };
      port.isConnected = [service] { return service->isConnected(); };
      port.accountLabel = [service]() -> Task<std::optional<std::string>> {
        return ready(service->connectedAccountName());
      };
      return restoredNotifier<JiraConnectionNotifier>(ref, std::move(port));
    },
    {.name = "jiraConnectionProvider"});

const NotifierProvider<LinearConnectionNotifier> linearConnectionProvider(
    [](Ref& ref) { return tokenNotifier<LinearConnectionNotifier>(ref, linearServiceProvider); },
    {.name = "linearConnectionProvider"});

const NotifierProvider<TodoistConnectionNotifier> todoistConnectionProvider(
    [](Ref& ref) { return tokenNotifier<TodoistConnectionNotifier>(ref, todoistServiceProvider); },
    {.name = "todoistConnectionProvider"});

const NotifierProvider<NotionConnectionNotifier> notionConnectionProvider(
    [](Ref& ref) { return tokenNotifier<NotionConnectionNotifier>(ref, notionServiceProvider); },
    {.name = "notionConnectionProvider"});

const NotifierProvider<SlackConnectionNotifier> slackConnectionProvider(
    [](Ref& ref) { return tokenNotifier<SlackConnectionNotifier>(ref, slackServiceProvider); },
    {.name = "slackConnectionProvider"});

const NotifierProvider<TeamsConnectionNotifier> teamsConnectionProvider(
    [](Ref& ref) {
      std::shared_ptr<TeamsService> service = ref.watch(teamsServiceProvider);
      ConnectionPort<std::string> port;
      port.connect = [service](std::string code) { return service->connectWithAuthorizationCode(std::move(code)); };
      fillCommon(port, service);
      return restoredNotifier<TeamsConnectionNotifier>(ref, std::move(port));
    },
    {.name = "teamsConnectionProvider"});

}  // namespace tovra
