// Linear two-way sync against a stand-in GraphQL endpoint: the exact documents and variables of every
// request, cursors as variables, and GraphQL errors counted as failures even beside data.
#include "app/services/integrations/linear_sync_service.h"

#include <gtest/gtest.h>

#include "app/services/integrations/created_remote_items.h"
#include "tests/services/integrations/task_tracker_sync_fixture.h"

namespace tovra {
namespace {

using models::Task;
using testing::ExpectedRequest;
using testing::expectRequest;

constexpr const char* kCreate =
    R"("mutation IssueCreate($input: IssueCreateInput!) {\nissueCreate(input: $input) { success issue { id } }\n}\n")";
constexpr const char* kUpdate =
    R"("mutation IssueUpdate($id: String!, $input: IssueUpdateInput!) {\nissueUpdate(id: $id, input: $input) { success }\n}\n")";
constexpr const char* kDelete = R"("mutation IssueDelete($id: String!) {\nissueDelete(id: $id) { success }\n}\n")";
constexpr const char* kAssigned =
    R"("query AssignedIssues($after: String) {\nviewer {\nassignedIssues(\nfirst: 50\nafter: $after\n) {\n)"
    R"(nodes { id title dueDate updatedAt state { type } }\npageInfo { hasNextPage endCursor }\n}\n}\n}\n")";

ExpectedRequest graphql(const std::string& queryJson, const std::string& variablesJson) {
  std::string body = R"({"query":)" + queryJson;
  if (!variablesJson.empty()) body += R"(,"variables":)" + variablesJson;
  return ExpectedRequest{"POST", "/graphql", "", "lin-key", "application/json", std::nullopt, body + "}"};
}

class LinearSyncTest : public testing::TaskTrackerSyncTestOf<LinearSyncService> {
 protected:
  LinearSyncTest() {
    setNow(now);
    secrets->values()["linear_token"] = "lin-key";
    preferences->setString(LinearSyncService::kTeamKey, "team-1");
  }

  Task linked(const char* id, const char* issueId, std::optional<DateTime> syncedAt, const char* status = "scheduled") {
    return store(Task{.id = id, .userId = "ann", .title = id, .status = status, .scheduledStart = ten,
                      .scheduledEnd = halfPastEleven, .externalProvider = "linear", .externalEventId = issueId,
                      .externalSyncedAt = syncedAt});
  }
  void answer(int status, const std::string& body) {
    server.enqueue("POST", "/graphql", LoopbackResponse::json(status, body));
  }

  testing::ScopedTimeZone zone{"UTC"};
  const DateTime now = DateTime::local(2025, 3, 6, 9, 0);
  const DateTime ten = DateTime::local(2025, 3, 7, 22, 0);
  const DateTime halfPastEleven = DateTime::local(2025, 3, 7, 23, 30);
  const DateTime synced = DateTime::local(2025, 3, 5, 8, 0);
};

TEST_F(LinearSyncTest, ACreateIsAssignedToTheViewerAndDueOnTheEndsLocalDateInAnyZone) {
  answer(200, R"({"data":{"viewer":{"id":"me-1"}}})");
  answer(200, R"({"data":{"issueCreate":{"success":true,"issue":{"id":"iss-1"}}}})");
  answer(200, R"({"data":{"issueUpdate":{"success":true}}})");
  answer(200, R"({"data":{"issueUpdate":{"success":true}}})");
  const Task fresh = store(Task{.id = "t", .userId = "ann", .title = "Write", .status = "scheduled",
                                .scheduledStart = ten, .scheduledEnd = halfPastEleven});

  const Task created = runUntilComplete(service().pushScheduledTask(fresh));
  for (const char* name : {"Pacific/Auckland", "America/Los_Angeles"}) {
    testing::ScopedTimeZone local(name);
    Task there = created;
    there.notes = "a\nb";
    there.scheduledStart = DateTime::local(2025, 3, 7, 22, 0);
    there.scheduledEnd = DateTime::local(2025, 3, 7, 23, 30);
    runUntilComplete(service().pushScheduledTask(there));
  }

  ASSERT_EQ(server.requests().size(), 4u);
  expectRequest(server.requests()[0], graphql(R"("query { viewer { id } }")", ""));
  expectRequest(server.requests()[1],
                graphql(kCreate, R"({"input":{"teamId":"team-1","title":"Write","dueDate":"2025-03-07",)"
                                 R"("assigneeId":"me-1"}})"));
  for (int i : {2, 3})
    expectRequest(server.requests()[i],
                  graphql(kUpdate, R"({"id":"iss-1","input":{"title":"Write","description":"a\nb","dueDate":"2025-03-07"}})"));
  EXPECT_EQ(created.externalEventId, "iss-1");
  EXPECT_TRUE(CreatedRemoteItems(preferences.get(), "linear").contains("iss-1"));
}

TEST_F(LinearSyncTest, UnschedulingClearsTheDueDateAndDeletingReachesOnlyCreatedIssues) {
  answer(200, R"({"data":{"issueUpdate":{"success":true}}})");
  answer(200, R"({"data":{"issueDelete":{"success":true}}})");
  const Task unscheduled = runUntilComplete(service().pushUnscheduledTask(linked("t", "iss-7", synced, "backlog"), std::nullopt));
  runUntilComplete(service().pushDeletedTask(linked("imported", "iss-8", synced)));
  CreatedRemoteItems(preferences.get(), "linear").add("iss-7");
  runUntilComplete(service().pushDeletedTask(unscheduled));

  ASSERT_EQ(server.requests().size(), 2u);
  expectRequest(server.requests()[0], graphql(kUpdate, R"({"id":"iss-7","input":{"dueDate":null}})"));
  expectRequest(server.requests()[1], graphql(kDelete, R"({"id":"iss-7"})"));
  EXPECT_EQ(unscheduled.externalSyncedAt, now);
}

TEST_F(LinearSyncTest, APullFollowsTheCursorAsAVariableAndCompletesCanceledIssues) {
  linked("canceled", "1", synced);
  linked("completed", "2", synced);
  linked("renamed", "3", synced);
  linked("stale", "4", synced);
  linked("gone", "5", synced);
  answer(200, R"({"data":{"viewer":{"assignedIssues":{"nodes":[
      {"id":"1","title":"C","state":{"type":"canceled"},"updatedAt":"2025-01-01T00:00:00.000Z"},
      {"id":"2","title":"D","state":{"type":"completed"},"updatedAt":"2025-01-01T00:00:00.000Z"}],
      "pageInfo":{"hasNextPage":true,"endCursor":"c\") { x }"}}}}})");
  answer(200, R"({"data":{"viewer":{"assignedIssues":{"nodes":[
      {"id":"3","title":"Renamed","dueDate":"2025-04-01","state":{"type":"started"},"updatedAt":"2025-03-05T09:00:00.000Z"},
      {"id":"4","title":"Stale","state":{"type":"started"},"updatedAt":"2025-03-05T07:00:00.000Z"}],
      "pageInfo":{"hasNextPage":false,"endCursor":"e2"}}}}})");

  EXPECT_EQ(pull(), PullOutcome::pulled());

  ASSERT_EQ(server.requests().size(), 2u);
  expectRequest(server.requests()[0], graphql(kAssigned, R"({"after":null})"));
  expectRequest(server.requests()[1], graphql(kAssigned, R"({"after":"c\") { x }"})"));
  auto tasks = stored();
  for (const char* id : {"canceled", "completed"}) {
    EXPECT_EQ(tasks[id].status, "completed") << id;
    EXPECT_EQ(tasks[id].completedAt, now) << id;
  }
  EXPECT_EQ(tasks["renamed"].title, "Renamed");
  EXPECT_EQ(tasks["renamed"].scheduledEnd, halfPastEleven);
  EXPECT_EQ(tasks["stale"].title, "stale");
  EXPECT_EQ(tasks["gone"].status, "backlog");
  EXPECT_FALSE(tasks["gone"].externalProvider.has_value());
}

TEST_F(LinearSyncTest, GraphqlErrorsAreFailuresEvenBesideData) {
  linked("t", "1", synced);
  answer(200, R"({"data":{"issueUpdate":{"success":true}},"errors":[{"message":"no"}]})");
  answer(200, R"({"data":{"viewer":{"assignedIssues":{"nodes":[],"pageInfo":{"hasNextPage":false}}}},"errors":[]})");
  answer(200, R"({"data":{"viewer":{"assignedIssues":{"nodes":[{"id":"1","title":"T"}],)"
              R"("pageInfo":{"hasNextPage":true,"endCursor":"e"}}}}})");
  answer(200, R"({"errors":[{"message":"rate limited"}]})");

  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(stored()["t"])).externalSyncedAt, synced);
  EXPECT_EQ(pull(), PullOutcome::failed("errors"));
  EXPECT_EQ(pull(), PullOutcome::failed("errors"));  // a later page failing: nothing unlinked, nothing renamed

  EXPECT_EQ(stored()["t"].title, "t");
  EXPECT_EQ(stored()["t"].externalProvider, "linear");
  EXPECT_EQ(stored()["t"].externalSyncedAt, synced);
}

TEST_F(LinearSyncTest, FailuresLeaveTasksAndTheKeyAloneAndAnUnreadableReplyReachesTheCaller) {
  const Task startOnly =
      store(Task{.id = "s", .userId = "ann", .title = "s", .status = "scheduled", .scheduledStart = ten});
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(startOnly)).externalProvider, std::nullopt);
  EXPECT_TRUE(server.requests().empty());

  const Task task = linked("t", "1", synced);
  answer(401, R"({"errors":[]})");
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(task)).externalSyncedAt, synced);
  EXPECT_EQ(secrets->values()["linear_token"], "lin-key");

  answer(200, R"({"data":{"viewer":{"assignedIssues":{"nodes":{},"pageInfo":{"hasNextPage":false}}}}})");
  EXPECT_THROW(pull(), nlohmann::json::exception);

  baseUrl = testing::closedPortUrl();
  _service.reset();
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(task)).externalSyncedAt, synced);
  EXPECT_EQ(pull(), PullOutcome::failed("no response"));
  EXPECT_EQ(stored()["t"].externalSyncedAt, synced);
}

}  // namespace
}  // namespace tovra
