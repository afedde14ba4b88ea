// The connection notifiers as the provider graph wires them: each restores its own service's stored
// connection without a request, and hands a connect to its own service with the right credential parts.
// Outside hosts are one stand-in on a free port; credentials are in memory; time is virtual.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/integrations/apple_calendar_providers.h"
#include "app/providers/integrations/asana_providers.h"
#include "app/providers/integrations/github_providers.h"
#include "app/providers/integrations/integration_endpoints_provider.h"
#include "app/providers/integrations/jira_providers.h"
#include "app/providers/integrations/linear_providers.h"
#include "app/providers/integrations/monday_providers.h"
#include "app/providers/integrations/notion_providers.h"
#include "app/providers/integrations/outlook_calendar_providers.h"
#include "app/providers/integrations/slack_providers.h"
#include "app/providers/integrations/teams_providers.h"
#include "app/providers/integrations/todoist_providers.h"
#include "app/providers/integrations/trello_providers.h"
#include "app/services/integrations/github_device_auth.h"
#include "engine/method_channel.h"
#include "tests/providers/provider_graph_fixture.h"
#include "tests/support/stand_in_server.h"

namespace tovra {
namespace {

using testing::settle;
using testing::StandInServer;

constexpr const char* kTrelloAppKey = "0123456789abcdef0123456789abcdef";

struct Seen {
  ConnectionStatus status;
  std::optional<std::string> accountName;
  friend bool operator==(const Seen&, const Seen&) = default;
};

class ConnectionProvidersTest : public testing::ProviderGraphTest {
 protected:
  ConnectionProvidersTest() { makeGraph(); }

  // A new graph over what is stored, as at start-up.
  void makeGraph() {
    refreshes = ProviderSubscription();
    IntegrationEndpoints endpoints = AppConfig::builtIn();
    for (std::string* url : {&endpoints.integrations["asana"].apiUrl, &endpoints.integrations["github"].apiUrl,
                             &endpoints.integrations["linear"].apiUrl, &endpoints.integrations["monday"].apiUrl,
                             &endpoints.integrations["notion"].apiUrl, &endpoints.integrations["slack"].apiUrl,
                             &endpoints.integrations["todoist"].apiUrl, &endpoints.integrations["trello"].apiUrl,
                             &endpoints.microsoftLoginUrl, &endpoints.microsoftGraphUrl,
                             &endpoints.integrations["github"].webUrl})
      *url = stand.baseUrl();
    endpoints.integrations["trello"].appKey = kTrelloAppKey;
    endpoints.integrations["github"].appKey = "Iv1.0123456789abcd";
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        engineMessengerProvider.overrideWithValue(messenger),
        sharedPreferencesProvider.overrideWithValue(preferences.get()),
        credentialStoreProvider.overrideWithValue(std::shared_ptr<CredentialStore>(secrets)),
        integrationEndpointsProvider.overrideWithValue(endpoints)});
    refreshes = graph().listen(dashboardRefreshProvider, [this](int, int) { ++refreshCount; });
  }

  template <typename N>
  std::function<Seen()> seen(const NotifierProvider<N>& provider) {
    return [this, &provider] {
      const auto state = graph().read(provider);
      return Seen{state.status, state.accountName};
    };
  }

  std::shared_ptr<testing::FakeCredentialStore> secrets = std::make_shared<testing::FakeCredentialStore>();
  StandInServer stand;
  ProviderSubscription refreshes;
  int refreshCount = 0;
};

TEST_F(ConnectionProvidersTest, EachNotifierRestoresItsOwnServicesStoredConnectionWithoutARequest) {
  struct Case {
    const char* name;
    std::function<Seen()> state;
    std::vector<std::string> secretKeys;
    std::string nameKey;
  };
  const std::vector<Case> cases = {
      {"asana", seen(asanaConnectionProvider), {"asana_token"}, "asana_name"},
      {"github", seen(githubConnectionProvider), {"github_token"}, "github_username"},
      {"jira", seen(jiraConnectionProvider), {"jira_token"}, "jira_name"},
      {"linear", seen(linearConnectionProvider), {"linear_token"}, "linear_name"},
      {"monday", seen(mondayConnectionProvider), {"monday_token"}, "monday_name"},
      {"notion", seen(notionConnectionProvider), {"notion_token"}, "notion_name"},
      {"slack", seen(slackConnectionProvider), {"slack_token"}, "slack_name"},
      {"todoist", seen(todoistConnectionProvider), {"todoist_token"}, "todoist_name"},
      {"trello", seen(trelloConnectionProvider), {"trello_api_key", "trello_token"}, "trello_username"},
      {"teams", seen(teamsConnectionProvider), {"teams_refresh_token"}, "teams_name"},
      {"outlook", seen(outlookConnectionProvider), {"outlook_refresh_token"}, "outlook_email"},
  };
  // Only the case's own service is connected: a notifier over another service's port would show it.
  for (std::size_t connected = 0; connected < cases.size(); ++connected) {
    SCOPED_TRACE(cases[connected].name);
    secrets->values().clear();
    for (const std::string& key : cases[connected].secretKeys) secrets->values()[key] = "stored";
    preferences->setString(cases[connected].nameKey, "Ann");
    makeGraph();
    for (const Case& c : cases) c.state();  // made, and so restoring
    settle();
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Seen want = i == connected ? Seen{ConnectionStatus::connected, "Ann"}
                                       : Seen{ConnectionStatus::disconnected, std::nullopt};
      EXPECT_EQ(cases[i].state(), want) << cases[i].name;
    }
    preferences->remove(cases[connected].nameKey);
  }
  EXPECT_TRUE(stand.requests().empty());
  EXPECT_EQ(refreshCount, 0) << "restoring is no change to refresh for";
}

TEST_F(ConnectionProvidersTest, TrelloConnectsWithTheBuildsApplicationKeyAndTheUsersToken) {
  stand.enqueue("GET", "/1/members/me", LoopbackResponse::json(200, R"({"username":"ann"})"));
  EXPECT_TRUE(runUntilComplete(graph().read(trelloConnectionProvider.notifier()).connect("ATTAtoken")));
  ASSERT_EQ(stand.requests().size(), 1u);
  EXPECT_EQ(stand.requests()[0].queryValue("key"), kTrelloAppKey);
  EXPECT_EQ(stand.requests()[0].queryValue("token"), "ATTAtoken");
  EXPECT_EQ(seen(trelloConnectionProvider)(), (Seen{ConnectionStatus::connected, "ann"}));
  EXPECT_EQ(refreshCount, 1);
}

TEST_F(ConnectionProvidersTest, JiraConnectHandsOverTheEmailTokenAndSite) {
  auto& jira = graph().read(jiraConnectionProvider.notifier());
  EXPECT_FALSE(runUntilComplete(jira.connect(JiraCredentials{"ann@example.com", "atl-1", ""})));
  EXPECT_TRUE(stand.requests().empty()) << "no site, no request";

  stand.enqueue("GET", "/rest/api/3/myself", LoopbackResponse::json(200, R"({"displayName":"Ann Lee"})"));
  EXPECT_TRUE(runUntilComplete(jira.connect(JiraCredentials{"ann@example.com", "atl-1", stand.baseUrl()})));
  ASSERT_EQ(stand.requests().size(), 1u);
  EXPECT_EQ(stand.requests()[0].header("Authorization"), "Basic YW5uQGV4YW1wbGUuY29tOmF0bC0x");
  EXPECT_EQ(seen(jiraConnectionProvider)(), (Seen{ConnectionStatus::connected, "Ann Lee"}));
  EXPECT_EQ(refreshCount, 1);
}

TEST_F(ConnectionProvidersTest, TheDesktopCalendarFollowsItsChannelAndFailsToConnectWhereNobodyAnswers) {
  EXPECT_FALSE(runUntilComplete(graph().read(appleCalendarConnectionProvider.notifier()).connect({})));
  EXPECT_TRUE(logs.has("[Providers] Calendar integration connect failed"));
  EXPECT_EQ(graph().read(appleCalendarConnectionProvider).status, ConnectionStatus::disconnected);

  MethodChannel calendar(messenger, "io.tovra/calendar");
  calendar.set_method_call_handler([](const MethodCall& call, MethodResponder responder) {
    if (call.method_name == "hasAccess") return responder.success(EncodableValue(true));
    responder.success();
  });
  preferences->setBool("apple_calendar_connected", true);
  makeGraph();
  graph().read(appleCalendarConnectionProvider);
  settle();
  EXPECT_EQ(graph().read(appleCalendarConnectionProvider).status, ConnectionStatus::connected);
}

TEST_F(ConnectionProvidersTest, GithubSignInAsksTheConfiguredWebHostWithTheBuildsClientId) {
  stand.enqueue("POST", "/login/device/code",
                LoopbackResponse::json(200, R"({"device_code":"dev-1","user_code":"WDJB-MJHT",)"
                                            R"("verification_uri":"https://github.com/login/device","expires_in":900})"));
  PendingGithubAuthorization pending = runUntilComplete(graph().read(githubDeviceAuthProvider)->begin());
  EXPECT_EQ(pending.userCode(), "WDJB-MJHT");
  ASSERT_EQ(stand.requestsTo("POST", "/login/device/code").size(), 1u);
  EXPECT_EQ(stand.requestsTo("POST", "/login/device/code")[0].body, "client_id=Iv1.0123456789abcd&scope=repo");
  runUntilComplete(pending.cancel());
}

}  // namespace
}  // namespace tovra
