// Todoist import against a stand-in Todoist: the sync read that connects, and the task list filtered to
// the user's own and unassigned tasks with their project names.
#include "app/services/integrations/todoist_service.h"

#include <gtest/gtest.h>

#include "tests/services/integrations/task_import_fixture.h"

namespace tovra {
namespace {

using models::ExternalTaskCard;

class TodoistServiceTest : public testing::TaskImportTest {
 protected:
  TodoistService todoist{*preferences, secrets, server.baseUrl(), http, &revocations};
};

TEST_F(TodoistServiceTest, ConnectReadsTheUserBySyncAndAReplyWithoutAUserStoresNothing) {
  server.enqueue("POST", "/sync/v9/sync", LoopbackResponse::json(200, R"({"sync_token":"x"})"));
  EXPECT_FALSE(runUntilComplete(todoist.connect("", "td-1", std::nullopt)));
  EXPECT_FALSE(runUntilComplete(todoist.isConnected()));

  server.enqueue("POST", "/sync/v9/sync", LoopbackResponse::json(200, R"({"user":{"id":2671355,"full_name":"Ann"}})"));
  EXPECT_TRUE(runUntilComplete(todoist.connect("", "td-1", std::nullopt)));
  const LoopbackRequest& request = server.requests()[1];
  EXPECT_EQ(request.body, "sync_token=%2A&resource_types=%5B%22user%22%5D");
  EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.header("Authorization"), "Bearer td-1");
  EXPECT_EQ(preferences->getString("todoist_user_id"), "2671355");
  EXPECT_EQ(todoist.connectedAccountName(), "Ann");
}

TEST_F(TodoistServiceTest, TasksOfOtherAssigneesAreLeftOutAndAnUnknownProjectGivesNoContext) {
  secrets->values()["todoist_token"] = "td-1";
  preferences->setString("todoist_user_id", "2671355");
  server.enqueue("GET", "/rest/v2/projects", LoopbackResponse::json(200, R"([{"id":"p1","name":"Home"},{"id":"p2"}])"));
  server.enqueue("GET", "/rest/v2/tasks", LoopbackResponse::json(200, R"([
      {"id":"1","content":"Mine","description":"d","project_id":"p1","responsible_uid":2671355},
      {"id":"2","content":"Theirs","project_id":"p1","responsible_uid":"999"},
      {"id":"3","content":"Nobody's","project_id":"p9","responsible_uid":null},
      {"id":"4","content":"Unnamed project","project_id":"p2"}])"));
  EXPECT_EQ(runUntilComplete(todoist.fetchImportableCards()),
            (std::vector<ExternalTaskCard>{{"1", "todoist", "Mine", "d", "Home"},
                                           {"3", "todoist", "Nobody's", std::nullopt, std::nullopt},
                                           {"4", "todoist", "Unnamed project", std::nullopt, std::nullopt}}));
}

TEST_F(TodoistServiceTest, OnlyTheProjectListTestsTheCredential) {
  secrets->values()["todoist_token"] = "td-1";
  preferences->setString("todoist_user_id", "7");
  server.enqueue("GET", "/rest/v2/projects", LoopbackResponse::json(200, "[]"));
  server.enqueue("GET", "/rest/v2/tasks", LoopbackResponse::json(401, "{}"));
  EXPECT_EQ(failureOf(todoist.fetchImportableCards()), "TaskImportException(api): Todoist API error 401");
  EXPECT_TRUE(heard.empty());

  server.enqueue("GET", "/rest/v2/projects", LoopbackResponse::json(401, "{}"));
  EXPECT_EQ(failureOf(todoist.fetchImportableCards()),
            "TaskImportException(unauthorized): Todoist authorization was revoked");
  EXPECT_FALSE(preferences->containsKey("todoist_user_id"));
  EXPECT_EQ(heard.size(), 1u);
}

}  // namespace
}  // namespace tovra
