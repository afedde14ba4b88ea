// Asana import against a stand-in Asana, and through it the steps every token import service shares:
// not connected without a request, a refused credential forgotten and announced, other refusals kept,
// no answer as offline, a rejected connect leaving the earlier connection alone.
#include "app/services/integrations/asana_service.h"

#include <gtest/gtest.h>

#include "tests/services/integrations/task_import_fixture.h"

namespace tovra {
namespace {

using models::ExternalTaskCard;

constexpr const char* kMe = "/api/1.0/users/me";
constexpr const char* kTasks = "/api/1.0/tasks";

class AsanaServiceTest : public testing::TaskImportTest {
 protected:
  void connected() {
    secrets->values()["asana_token"] = "pat-1";
    preferences->setString("asana_name", "Ann");
  }
  void answerWorkspaces(const std::string& workspaces) {
    server.enqueue("GET", kMe, LoopbackResponse::json(200, R"({"data":{"gid":"u1","workspaces":)" + workspaces + "}}"));
  }

  AsanaService asana{*preferences, secrets, server.baseUrl(), http, &revocations};
};

TEST_F(AsanaServiceTest, WithoutACredentialNothingIsSentAndTheFetchSaysNotConnected) {
  EXPECT_EQ(failureOf(asana.fetchImportableCards()), "TaskImportException(unauthorized): Asana is not connected");
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(runUntilComplete(asana.isConnected()));
}

TEST_F(AsanaServiceTest, ConnectStoresTheTokenAndNameAndARejectedConnectLeavesTheEarlierConnection) {
  server.enqueue("GET", kMe, LoopbackResponse::json(200, R"({"data":{"gid":"u1","name":"Ann Lee"}})"));
  EXPECT_TRUE(runUntilComplete(asana.connect("", "pat-1", std::nullopt)));
  EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer pat-1");
  EXPECT_EQ(secrets->values()["asana_token"], "pat-1");
  EXPECT_EQ(asana.connectedAccountName(), "Ann Lee");

  server.enqueue("GET", kMe, LoopbackResponse::json(401, "{}"));
  EXPECT_FALSE(runUntilComplete(asana.connect("", "pat-2", std::nullopt)));
  EXPECT_EQ(secrets->values()["asana_token"], "pat-1");
  EXPECT_EQ(asana.connectedAccountName(), "Ann Lee");

  // A reply without a name keeps the name stored before.
  server.enqueue("GET", kMe, LoopbackResponse::json(200, R"({"data":{"gid":"u1"}})"));
  EXPECT_TRUE(runUntilComplete(asana.connect("", "pat-3", std::nullopt)));
  EXPECT_EQ(secrets->values()["asana_token"], "pat-3");
  EXPECT_EQ(asana.connectedAccountName(), "Ann Lee");
  EXPECT_TRUE(heard.empty());
}

TEST_F(AsanaServiceTest, OnlyARefusalOfTheCredentialTestForgetsTheKeysAndAnnouncesIt) {
  struct Case {
    const char* name;
    int meStatus;
    int tasksStatus;
    std::string text;
    bool connected;
  };
  const std::vector<Case> cases = {
      {"user refused", 401, 0, "TaskImportException(unauthorized): Asana authorization was revoked", false},
      {"user failed", 500, 0, "TaskImportException(api): Asana API error 500", true},
      {"tasks refused", 200, 401, "TaskImportException(api): Asana API error 401", true},
  };
  for (const Case& c : cases) {
    connected();
    heard.clear();
    if (c.meStatus == 200)
      answerWorkspaces(R"([{"gid":"w1"}])");
    else
      server.enqueue("GET", kMe, LoopbackResponse::json(c.meStatus, "{}"));
    if (c.tasksStatus) server.enqueue("GET", kTasks, LoopbackResponse::json(c.tasksStatus, "{}"));
    EXPECT_EQ(failureOf(asana.fetchImportableCards()), c.text) << c.name;
    EXPECT_EQ(runUntilComplete(asana.isConnected()), c.connected) << c.name;
    EXPECT_EQ(asana.connectedAccountName().has_value(), c.connected) << c.name;
    ASSERT_EQ(heard.size(), c.connected ? 0u : 1u) << c.name;
    if (!c.connected) EXPECT_EQ(heard[0].providerId, "asana");
  }
}

TEST_F(AsanaServiceTest, NoAnswerIsOfflineWithTheTransportMessageAndKeepsTheKeys) {
  connected();
  AsanaService away{*preferences, secrets, testing::closedPort(), http, &revocations};
  const std::string text = failureOf(away.fetchImportableCards());
  EXPECT_EQ(text.rfind("TaskImportException(offline): ", 0), 0u) << text;
  EXPECT_GT(text.size(), std::string("TaskImportException(offline): ").size());
  EXPECT_EQ(text.find("pat-1"), std::string::npos);
  EXPECT_TRUE(runUntilComplete(away.isConnected()));
  EXPECT_FALSE(testing::thrown<TaskImportException>(away.connect("", "pat-2", std::nullopt))->toString().empty());
  EXPECT_EQ(secrets->values()["asana_token"], "pat-1");
}

TEST_F(AsanaServiceTest, WorkspacesAreReadInOrderAndALaterRefusalDiscardsTheCardsGathered) {
  connected();
  answerWorkspaces(R"([{"gid":"w1"},{"gid":"w 2"}])");
  server.enqueue("GET", kTasks, LoopbackResponse::json(200, R"({"data":[
      {"gid":"1","name":"Plan","notes":"Q3 plan","projects":[{"name":"Ops"},{"name":""},{"name":"Road map"}]},
      {"gid":"2","notes":"","projects":[]}]})"));
  server.enqueue("GET", kTasks, LoopbackResponse::json(200, R"({"data":[{"gid":"3","name":"Ship"}]})"));
  const std::vector<ExternalTaskCard> cards = runUntilComplete(asana.fetchImportableCards());
  EXPECT_EQ(cards, (std::vector<ExternalTaskCard>{
                       {"1", "asana", "Plan", "Q3 plan", "Ops \u00b7 Road map"},
                       {"2", "asana", "", std::nullopt, std::nullopt},
                       {"3", "asana", "Ship", std::nullopt, std::nullopt},
                   }));
  const auto tasks = server.requestsTo("GET", kTasks);
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[1].rawQuery,
            "assignee=me&workspace=w%202&completed_since=now&opt_fields=name%2Cnotes%2Cdue_on%2Cpermalink_url%2C"
            "projects.name");
  EXPECT_EQ(tasks[1].header("Authorization"), "Bearer pat-1");

  answerWorkspaces(R"([{"gid":"w1"},{"gid":"w2"}])");
  server.enqueue("GET", kTasks, LoopbackResponse::json(200, R"({"data":[{"gid":"1","name":"Plan"}]})"));
  server.enqueue("GET", kTasks, LoopbackResponse::json(403, "{}"));
  EXPECT_EQ(failureOf(asana.fetchImportableCards()), "TaskImportException(api): Asana API error 403");
  EXPECT_TRUE(runUntilComplete(asana.isConnected()));
}

TEST_F(AsanaServiceTest, AReplyThatIsNotTheExpectedJsonPropagatesItsDecodingError) {
  connected();
  server.enqueue("GET", kMe, LoopbackResponse::json(200, "<html>"));
  EXPECT_THROW(runUntilComplete(asana.fetchImportableCards()), nlohmann::json::exception);
  answerWorkspaces(R"([{"gid":7}])");
  EXPECT_THROW(runUntilComplete(asana.fetchImportableCards()), nlohmann::json::exception);
  EXPECT_TRUE(runUntilComplete(asana.isConnected()));
}

TEST_F(AsanaServiceTest, DisconnectRemovesTheTokenAndTheName) {
  connected();
  runUntilComplete(asana.disconnect());
  EXPECT_FALSE(secrets->values().contains("asana_token"));
  EXPECT_EQ(asana.connectedAccountName(), std::nullopt);
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace tovra
