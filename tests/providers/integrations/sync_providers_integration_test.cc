// The two-way sync services in the provider graph over the real services, every outside host played by
// one stand-in on a free port, credentials in memory and virtual time: the integration list, who creates
// a scheduled task's item, the completion push, and the Trello and GitHub target lists and choices.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/http/loopback_server.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/integrations/github_providers.h"
#include "app/providers/integrations/integration_endpoints_provider.h"
#include "app/providers/integrations/trello_providers.h"
#include "app/providers/mcp_server_providers.h"
#include "app/providers/root_keep_alive.h"
#include "app/providers/service_providers.h"
#include "app/providers/task_sync_coordinator_providers.h"
#include "app/services/integrations/github_sync_service.h"
#include "app/services/integrations/integration_catalogue.h"
#include "app/services/integrations/task_import_exception.h"
#include "app/services/integrations/trello_sync_service.h"
#include "app/services/mcp/mcp_http_server.h"
#include "app/services/tasks/task_service.h"
#include "app/services/tasks/task_sync_coordinator.h"
#include "tests/providers/provider_graph_fixture.h"
#include "tests/support/endpoints_at.h"
#include "tests/support/fake_credential_store.h"
#include "tests/support/stand_in_server.h"

namespace tovra {
namespace {

using models::Task;
using namespace std::chrono_literals;
using testing::settle;
using testing::StandInServer;

class SyncProvidersTest : public testing::ProviderGraphTest {
 protected:
  SyncProvidersTest() {
    DataPreferences::setCurrent(DataStoragePreference::offlineOnly);  // nothing to upload
    configure();
    IntegrationEndpoints endpoints = testing::endpointsAt(stand.baseUrl());
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        engineMessengerProvider.overrideWithValue(messenger),
        sharedPreferencesProvider.overrideWithValue(preferences.get()),
        credentialStoreProvider.overrideWithValue(std::shared_ptr<CredentialStore>(secrets)),
        integrationEndpointsProvider.overrideWithValue(endpoints)});
  }

  void connectTrello() {
    secrets->values()[TrelloSyncService::kKeyKey] = "trello-key";
    secrets->values()[TrelloSyncService::kTokenKey] = "trello-token";
  }
  void connectGithub() { secrets->values()[GithubSyncService::kTokenKey] = "gho_token"; }
  std::shared_ptr<TaskService> tasks() { return graph().read(taskServiceProvider); }
  Task store(Task task) { return runUntilComplete(repository().upsert(std::move(task))); }
  std::optional<std::string> preference(const char* key) { return preferences->getString(key); }

  template <class P>
  auto await(const P& provider) {
    return runUntilComplete(graph().read(provider.future()));
  }
  // The failure of a target list, as the dialogs show it.
  template <class P>
  std::string failureOf(const P& provider) {
    try {
      await(provider);
    } catch (const TaskImportException& e) {
      return e.toString();
    }
    return "no failure";
  }

  StandInServer stand;
  std::shared_ptr<testing::FakeCredentialStore> secrets = std::make_shared<testing::FakeCredentialStore>();
};

TEST_F(SyncProvidersTest, NothingConnectedStillListsAllElevenInOrderAndNothingReachesAnyHost) {
  std::vector<ProviderSubscription> alive = keepRootProvidersAlive(graph());
  settle();
  const std::vector<std::shared_ptr<TaskSyncIntegration>> integrations = graph().read(taskSyncIntegrationsProvider);
  std::vector<std::string> ids;
  std::vector<std::string> completionSyncs;
  for (const auto& integration : integrations) {
    ids.push_back(integration->providerId());
    if (dynamic_cast<TaskCompletionSync*>(integration.get())) completionSyncs.push_back(integration->providerId());
  }
  EXPECT_EQ(ids, std::vector<std::string>(kTaskSyncProviderIds.begin(), kTaskSyncProviderIds.end()));
  EXPECT_EQ(completionSyncs, std::vector<std::string>{"github"});
  // The coordinators pull the very services the task service pushes to.
  EXPECT_EQ(integrations[5], std::static_pointer_cast<TaskSyncIntegration>(graph().read(githubSyncServiceProvider)));

  clock.advance(20s);  // every first pull
  settle();
  EXPECT_TRUE(await(trelloSyncTargetsProvider).empty());
  EXPECT_TRUE(await(githubSyncTargetsProvider).empty());
  const Task scheduled = runUntilComplete(tasks()->scheduleTask(store(Task{.id = "t1", .title = "Plan", .status = "backlog"}),
                                                                DateTime::local(2026, 3, 5, 11, 0),
                                                                DateTime::local(2026, 3, 5, 12, 0)));
  EXPECT_FALSE(scheduled.externalProvider);
  EXPECT_TRUE(stand.requests().empty()) << stand.requests().front().path;
}

// The first service in the list that creates an item claims the task: Trello comes before GitHub.
TEST_F(SyncProvidersTest, WithATrelloListAndAGithubRepositoryBothSetSchedulingCreatesOnlyATrelloCard) {
  connectTrello();
  connectGithub();
  preferences->setString(TrelloSyncService::kBoardKey, "board-1");
  preferences->setString(TrelloSyncService::kListKey, "list-1");
  preferences->setString(GithubSyncService::kRepoKey, "acme/web");
  stand.enqueue("POST", "/1/cards", LoopbackResponse::json(200, R"({"id":"card-9"})"));

  const Task scheduled = runUntilComplete(tasks()->scheduleTask(store(Task{.id = "t1", .title = "Plan", .status = "backlog"}),
                                                                DateTime::local(2026, 3, 5, 11, 0),
                                                                DateTime::local(2026, 3, 5, 12, 0)));
  EXPECT_EQ(scheduled.externalProvider, "trello");
  EXPECT_EQ(scheduled.externalEventId, "card-9");
  ASSERT_EQ(stand.requests().size(), 1u);
  EXPECT_EQ(stand.requests()[0].path, "/1/cards");
  EXPECT_EQ(stand.requests()[0].queryValue("idList"), "list-1");
}

// Eleven coordinators starting together once sent every first pull in the same instant and raised the
// refresh counter once per pull.
TEST_F(SyncProvidersTest, ConfiguredServicesPullFirstOneSecondApartInStartOrderAndTheRoundRefreshesOnce) {
  signUp();
  connectTrello();
  connectGithub();
  preferences->setString(TrelloSyncService::kBoardKey, "board-1");
  preferences->setString(TrelloSyncService::kListKey, "list-1");
  preferences->setString(GithubSyncService::kRepoKey, "acme/web");
  stand.on("GET", "/1/boards/board-1/cards/all", [](const LoopbackRequest&) { return LoopbackResponse::json(200, "[]"); });
  stand.on("GET", "/issues", [](const LoopbackRequest&) { return LoopbackResponse::json(200, "[]"); });
  auto paths = [this] {
    std::vector<std::string> out;
    for (const LoopbackRequest& request : stand.requests()) out.push_back(request.path);
    return out;
  };

  std::vector<ProviderSubscription> alive = keepRootProvidersAlive(graph());
  settle();
  const int before = graph().read(dashboardRefreshProvider);
  clock.advance(1s);
  settle();
  EXPECT_TRUE(paths().empty());
  clock.advance(1s);  // Trello: third in the start order
  settle();
  EXPECT_EQ(paths(), std::vector<std::string>{"/1/boards/board-1/cards/all"});
  clock.advance(1s);  // GitHub: fourth
  settle();
  EXPECT_EQ(paths(), (std::vector<std::string>{"/1/boards/board-1/cards/all", "/issues"}));
  EXPECT_EQ(graph().read(dashboardRefreshProvider), before);
  clock.advance(60s);
  EXPECT_EQ(graph().read(dashboardRefreshProvider), before + 1);
}

TEST_F(SyncProvidersTest, CompletingOrReopeningALinkedTaskSetsItsIssueStateAndNothingElseIsSent) {
  struct Case {
    const char* what;
    std::optional<std::string> provider;
    std::optional<std::string> itemId;
    bool token;
    bool complete;
    const char* wantBody;  // nullptr: nothing sent
  };
  const Case cases[] = {
      {"completed", "github", "acme/web#12", true, true, R"({"state":"closed","state_reason":"completed"})"},
      {"reopened", "github", "acme/web#12", true, false, R"({"state":"open"})"},
      {"another provider's task", "trello", "acme/web#12", true, true, nullptr},
      {"an item id without #", "github", "acme/web", true, true, nullptr},
      {"GitHub disconnected", "github", "acme/web#12", false, true, nullptr},
  };
  const DateTime linkedAt = DateTime::local(2026, 3, 1, 9, 0);
  stand.on("PATCH", "/repos/acme/web/issues/12", [](const LoopbackRequest&) { return LoopbackResponse::json(200, "{}"); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    secrets->values().clear();
    if (c.token) connectGithub();
    stand.clearRequests();
    const Task linked = store(Task{.id = "t1", .title = "Fix", .status = c.complete ? "scheduled" : "completed",
                                   .scheduledStart = DateTime::local(2026, 3, 5, 9, 0),
                                   .scheduledEnd = DateTime::local(2026, 3, 5, 10, 0), .externalProvider = c.provider,
                                   .externalEventId = c.itemId, .externalSyncedAt = linkedAt});

    const Task after = runUntilComplete(c.complete ? tasks()->completeTask(linked) : tasks()->reopenTask(linked));
    const Task stored = *runUntilComplete(tasks()->getTaskById("t1"));

    EXPECT_EQ(stored.statusEnum(), c.complete ? models::TaskStatus::completed : models::TaskStatus::scheduled);
    EXPECT_EQ(stored.externalEventId, c.itemId);
    if (!c.wantBody) {
      EXPECT_TRUE(stand.requests().empty());
      EXPECT_EQ(stored.externalSyncedAt, linkedAt);
      continue;
    }
    ASSERT_EQ(stand.requests().size(), 1u);
    EXPECT_EQ(stand.requests()[0].method, "PATCH");
    EXPECT_EQ(stand.requests()[0].body, c.wantBody);
    EXPECT_EQ(after.externalSyncedAt, DateTime::now());
    EXPECT_EQ(stored.externalSyncedAt, DateTime::now());
  }
}

TEST_F(SyncProvidersTest, TrelloTargetsAreTheOpenBoardsWithTheirFirstListAndAChoiceReplacesBothKeys) {
  connectTrello();
  stand.enqueue("GET", "/1/members/me/boards",
                LoopbackResponse::json(200, R"([{"id":"b-empty","name":"Ideas","lists":[]},
                                                 {"id":"b-work","name":"Work","lists":[{"id":"l-todo","name":"To do"},
                                                                                       {"id":"l-done","name":"Done"}]}])"));
  graph().read(trelloConnectionProvider);
  settle();  // the stored connection is restored
  const std::vector<TrelloSyncTarget> targets = await(trelloSyncTargetsProvider);
  EXPECT_EQ(targets, (std::vector<TrelloSyncTarget>{{std::nullopt, "b-empty", "Ideas"}, {"l-todo", "b-work", "Work"}}));
  ASSERT_EQ(stand.requests().size(), 1u);
  EXPECT_EQ(stand.requests()[0].query, (QueryParameters{{"fields", "name"},
                                                         {"filter", "open"},
                                                         {"lists", "open"},
                                                         {"list_fields", "name"},
                                                         {"key", "trello-key"},
                                                         {"token", "trello-token"}}));

  auto& choice = graph().read(trelloDualSyncTargetProvider.notifier());
  runUntilComplete(choice.select(targets[1]));
  EXPECT_EQ(preference(TrelloSyncService::kBoardKey), "b-work");
  EXPECT_EQ(preference(TrelloSyncService::kListKey), "l-todo");
  runUntilComplete(choice.select(targets[0]));
  EXPECT_EQ(graph().read(trelloDualSyncTargetProvider), "b-empty");
  EXPECT_EQ(preference(TrelloSyncService::kBoardKey), "b-empty");
  EXPECT_FALSE(preferences->containsKey(TrelloSyncService::kListKey));  // no card may go to the old board's list
}

TEST_F(SyncProvidersTest, ARefusedTrelloListingIsAnApiErrorAndDisconnectsNothing) {
  connectTrello();
  stand.enqueue("GET", "/1/members/me/boards", LoopbackResponse::json(401, R"("invalid token")"));
  graph().read(trelloConnectionProvider);
  settle();

  EXPECT_EQ(failureOf(trelloSyncTargetsProvider), "TaskImportException(api): Trello API error 401");
  settle();
  EXPECT_EQ(graph().read(trelloConnectionProvider).status, ConnectionStatus::connected);
  EXPECT_EQ(secrets->values().count(TrelloSyncService::kTokenKey), 1u);
}

TEST_F(SyncProvidersTest, GithubTargetsAreTheFirstHundredNamesInOrderAndPageTwoIsNeverAsked) {
  connectGithub();
  nlohmann::json page = nlohmann::json::array();
  std::vector<std::string> names;
  for (int i = 0; i < 100; ++i) {
    names.push_back("acme/repo-" + std::to_string(99 - i));
    page.push_back({{"full_name", names.back()}});
  }
  LoopbackResponse first = LoopbackResponse::json(200, page.dump());
  first.headers.emplace_back("Link", "<" + stand.baseUrl() + "/user/repos?page=2>; rel=\"next\"");
  stand.enqueue("GET", "/user/repos", std::move(first));
  graph().read(githubConnectionProvider);
  settle();

  EXPECT_EQ(await(githubSyncTargetsProvider), names);
  settle();
  ASSERT_EQ(stand.requests().size(), 1u);
  EXPECT_EQ(stand.requests()[0].query,
            (QueryParameters{{"per_page", "100"}, {"sort", "updated"}, {"affiliation", "owner,collaborator"}}));
  EXPECT_EQ(stand.requests()[0].header("Authorization"), "Bearer gho_token");
}

// The name ends up in request paths: only "owner/name" may be stored.
TEST_F(SyncProvidersTest, ARepositoryChoiceThatIsNotOwnerSlashNameIsRefusedAndNothingIsStored) {
  auto& choice = graph().read(githubDualSyncTargetProvider.notifier());
  for (const char* name : {"acme", "acme/web/issues", "../web", "acme/..", "acme/web?per_page=1", ""}) {
    EXPECT_THROW(runUntilComplete(choice.select(name)), std::invalid_argument) << name;
    EXPECT_FALSE(preferences->containsKey(GithubSyncService::kRepoKey)) << name;
    EXPECT_EQ(graph().read(githubDualSyncTargetProvider), std::nullopt) << name;
  }
  runUntilComplete(choice.select("acme/web.site"));
  EXPECT_EQ(preference(GithubSyncService::kRepoKey), "acme/web.site");
  EXPECT_EQ(graph().read(githubDualSyncTargetProvider), "acme/web.site");
}

class RootKeepAliveTest : public SyncProvidersTest {
 protected:
  RootKeepAliveTest() {
    {
      LoopbackServer probe;
      port = probe.port();
    }
    AppConfig config = AppConfig::builtIn();
    config.mcpServerPort = port;
    AppConfig::replaceForTesting(config);
  }
  int port = 0;
};

TEST_F(RootKeepAliveTest, TheAgentServerStillListensWithEveryCoordinatorWiredAndTheGraphsEndFreesItsPort) {
  std::vector<ProviderSubscription> alive = keepRootProvidersAlive(graph());
  settle();
  std::shared_ptr<McpHttpServer> server = graph().read(mcpServerProvider);
  ASSERT_TRUE(server);
  EXPECT_EQ(server->state(), McpHttpServer::State::listening);
  for (std::string_view id : kSyncCoordinatorStartOrder)
    EXPECT_TRUE(graph().read(taskSyncCoordinatorProvider(std::string(id)))) << id;

  alive.clear();
  container.reset();
  settle();
  EXPECT_EQ(server->state(), McpHttpServer::State::stopped);
  EXPECT_NO_THROW(LoopbackServer(LoopbackServer::Options{.port = port}));
}

TEST_F(RootKeepAliveTest, ATakenAgentPortIsOneWarningAndTheCoordinatorsRunAllTheSame) {
  LoopbackServer taken(LoopbackServer::Options{.port = port});
  std::vector<ProviderSubscription> alive = keepRootProvidersAlive(graph());
  settle();
  EXPECT_EQ(graph().read(mcpServerProvider)->state(), McpHttpServer::State::failed);
  EXPECT_EQ(logs.matching("[Providers] Failed to start MCP server").size(), 1u);
  for (std::string_view id : kSyncCoordinatorStartOrder) {
    std::shared_ptr<TaskSyncCoordinator> coordinator = graph().read(taskSyncCoordinatorProvider(std::string(id)));
    ASSERT_TRUE(coordinator) << id;
    EXPECT_TRUE(coordinator->isRunning()) << id;
  }
}

}  // namespace
}  // namespace tovra
