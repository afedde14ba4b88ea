// Asana two-way sync against a stand-in Asana: the exact requests of a push, an unschedule and a delete,
// and what a pull over every workspace writes back, or does not.
#include "app/services/integrations/asana_sync_service.h"

#include <gtest/gtest.h>

#include "app/services/integrations/created_remote_items.h"
#include "tests/services/integrations/task_tracker_sync_fixture.h"

namespace tovra {
namespace {

using models::Task;
using testing::ExpectedRequest;
using testing::expectRequest;

constexpr const char* kTasksQuery = "assignee=me&workspace=%s&opt_fields=name%2Ccompleted%2Cdue_at%2Cmodified_at";

std::string tasksQuery(const std::string& workspace) {
  std::string query = kTasksQuery;
  return query.replace(query.find("%s"), 2, workspace);
}

class AsanaSyncTest : public testing::TaskTrackerSyncTestOf<AsanaSyncService> {
 protected:
  AsanaSyncTest() {
    setNow(now);
    secrets->values()["asana_token"] = "pat-1";
    preferences->setString(AsanaSyncService::kWorkspaceKey, "w1");
  }

  Task linked(const char* id, const char* gid, std::optional<DateTime> syncedAt, const char* status = "scheduled") {
    return store(Task{.id = id, .userId = "ann", .title = id, .status = status, .scheduledStart = ten,
                      .scheduledEnd = noon, .externalProvider = "asana", .externalEventId = gid,
                      .externalSyncedAt = syncedAt});
  }
  void answerWorkspaces(const std::string& workspacesJson) {
    server.enqueue("GET", "/api/1.0/users/me",
                   LoopbackResponse::json(200, R"({"data":{"gid":"u1","workspaces":)" + workspacesJson + "}}"));
  }
  void answerTasks(int status, const std::string& body) {
    server.enqueue("GET", "/api/1.0/tasks", LoopbackResponse::json(status, body));
  }

  testing::ScopedTimeZone zone{"America/New_York"};
  const DateTime now = DateTime::local(2025, 6, 1, 9, 0);
  const DateTime ten = DateTime::local(2025, 6, 2, 10, 0);
  const DateTime noon = DateTime::local(2025, 6, 2, 12, 0);
  const DateTime synced = DateTime::local(2025, 5, 30, 8, 0);
};

TEST_F(AsanaSyncTest, ACreateSendsTheEndAsDueAtWithoutStartOrNotesAndAnUpdateEncodesTheGid) {
  server.enqueue("POST", "/api/1.0/tasks", LoopbackResponse::json(201, R"({"data":{"gid":"1/2?x"}})"));
  server.enqueue("PUT", "/api/1.0/tasks/1/2?x", LoopbackResponse::json(200, R"({"data":{}})"));
  const Task given = store(Task{.id = "t", .userId = "ann", .title = "Write", .status = "scheduled",
                                .scheduledStart = ten, .scheduledEnd = noon});

  const Task created = runUntilComplete(service().pushScheduledTask(given));
  Task withNotes = created;
  withNotes.notes = "line one\nline two";
  const Task updated = runUntilComplete(service().pushScheduledTask(withNotes));

  ASSERT_EQ(server.requests().size(), 2u);
  expectRequest(server.requests()[0],
                ExpectedRequest{"POST", "/api/1.0/tasks", "", "Bearer pat-1", "application/json", std::nullopt,
                                R"({"data":{"name":"Write","workspace":"w1","assignee":"me",)"
                                R"("due_at":"2025-06-02T16:00:00.000Z"}})"});
  // Unencoded, the "?" would have started a query and the path would have ended at "/tasks/1/2".
  expectRequest(server.requests()[1],
                ExpectedRequest{"PUT", "/api/1.0/tasks/1/2?x", "", "Bearer pat-1", "application/json", std::nullopt,
                                R"({"data":{"name":"Write","notes":"line one\nline two",)"
                                R"("due_at":"2025-06-02T16:00:00.000Z"}})"});
  EXPECT_EQ(created.externalProvider, "asana");
  EXPECT_EQ(created.externalEventId, "1/2?x");
  EXPECT_EQ(updated.externalSyncedAt, now);
  EXPECT_TRUE(CreatedRemoteItems(preferences.get(), "asana").contains("1/2?x"));
}

TEST_F(AsanaSyncTest, UnschedulingClearsOnlyTheDueTimeAndRelinks) {
  server.enqueue("PUT", "/api/1.0/tasks/g1", LoopbackResponse::json(200, R"({"data":{}})"));
  Task task = linked("t", "g1", synced, "backlog");

  task = runUntilComplete(service().pushUnscheduledTask(task, std::nullopt));

  ASSERT_EQ(server.requests().size(), 1u);
  expectRequest(server.requests()[0], ExpectedRequest{"PUT", "/api/1.0/tasks/g1", "", "Bearer pat-1",
                                                      "application/json", std::nullopt, R"({"data":{"due_at":null}})"});
  EXPECT_EQ(task.externalEventId, "g1");
  EXPECT_EQ(task.externalSyncedAt, now);
}

TEST_F(AsanaSyncTest, DeletingRemovesOnlyATaskThisAppCreated) {
  server.on("DELETE", "/api/1.0/tasks/made", [](const LoopbackRequest&) { return LoopbackResponse::json(200, "{}"); });
  CreatedRemoteItems(preferences.get(), "asana").add("made");

  runUntilComplete(service().pushDeletedTask(linked("imported", "users-own", synced)));
  runUntilComplete(service().pushDeletedTask(linked("created", "made", synced)));

  ASSERT_EQ(server.requests().size(), 1u);
  expectRequest(server.requests()[0],
                ExpectedRequest{"DELETE", "/api/1.0/tasks/made", "", "Bearer pat-1", std::nullopt, std::nullopt, ""});
}

TEST_F(AsanaSyncTest, APullOverEveryWorkspaceAppliesDueTimesAndLeavesTasksWithoutOneUntouched) {
  Task estimated = linked("estimated", "g1", synced);
  estimated.estimatedDurationMinutes = 30;
  store(estimated);
  linked("no-due", "g2", synced);
  linked("unassigned", "g3", synced);
  store(Task{.id = "imported", .userId = "ann", .title = "imported", .status = "backlog",
             .externalProvider = "asana", .externalEventId = "g4"});
  Task completedHere = linked("completed-here", "g5", synced, "completed");
  completedHere.completedAt = synced;
  store(completedHere);
  Task doneBoth = linked("done-both", "g6", synced, "completed");
  doneBoth.completedAt = synced;
  store(doneBoth);
  answerWorkspaces(R"([{"gid":"w1"},{"gid":"w2"}])");
  answerTasks(200, R"({"data":[
      {"gid":"g1","name":"Estimated","completed":false,"due_at":"2025-06-03T18:00:00.000Z","modified_at":"2025-06-01T00:00:00.000Z"},
      {"gid":"g2","name":"Renamed","completed":false,"due_at":null,"modified_at":"2025-06-01T00:00:00.000Z"}]})");
  answerTasks(200, R"({"data":[
      {"gid":"g4","name":"Imported","completed":false,"due_at":"2025-06-04T14:00:00.000Z","modified_at":"2025-05-01T00:00:00.000Z"},
      {"gid":"g5","name":"Moved","completed":false,"due_at":"2025-06-05T14:00:00.000Z","modified_at":"2025-06-01T00:00:00.000Z"},
      {"gid":"g6","name":"Done","completed":true,"due_at":null,"modified_at":"2025-06-01T00:00:00.000Z"}]})");

  EXPECT_EQ(pull(), PullOutcome::pulled());

  ASSERT_EQ(server.requests().size(), 3u);
  expectRequest(server.requests()[0],
                ExpectedRequest{"GET", "/api/1.0/users/me", "", "Bearer pat-1", std::nullopt, std::nullopt, ""});
  expectRequest(server.requests()[1],
                ExpectedRequest{"GET", "/api/1.0/tasks", tasksQuery("w1"), "Bearer pat-1", std::nullopt,
                                std::nullopt, ""});
  EXPECT_EQ(server.requests()[2].rawQuery, tasksQuery("w2"));
  auto tasks = stored();
  EXPECT_EQ(tasks["estimated"].title, "Estimated");
  EXPECT_TRUE(tasks["estimated"].scheduledEnd->isAtSameMomentAs(DateTime::utc(2025, 6, 3, 18, 0)));
  EXPECT_TRUE(tasks["estimated"].scheduledStart->isAtSameMomentAs(DateTime::utc(2025, 6, 3, 17, 30)));
  EXPECT_EQ(tasks["estimated"].externalSyncedAt, now);
  EXPECT_EQ(tasks["no-due"].title, "no-due");
  EXPECT_EQ(tasks["no-due"].externalSyncedAt, synced);
  EXPECT_EQ(tasks["unassigned"].status, "backlog");
  EXPECT_FALSE(tasks["unassigned"].externalProvider || tasks["unassigned"].scheduledStart);
  EXPECT_EQ(tasks["imported"].status, "scheduled");
  EXPECT_TRUE(tasks["imported"].scheduledStart->isAtSameMomentAs(DateTime::utc(2025, 6, 4, 13, 30)));
  EXPECT_EQ(tasks["completed-here"].status, "completed");
  EXPECT_EQ(tasks["completed-here"].completedAt, synced);
  EXPECT_EQ(tasks["completed-here"].title, "Moved");
  EXPECT_TRUE(tasks["completed-here"].scheduledEnd->isAtSameMomentAs(DateTime::utc(2025, 6, 5, 14, 0)));
  EXPECT_EQ(tasks["done-both"].externalSyncedAt, synced);
  EXPECT_EQ(tasks["done-both"].completedAt, synced);
}

TEST_F(AsanaSyncTest, AWorkspaceThatFailsWritesNothingEvenForTasksAlreadyListed) {
  linked("listed", "g1", synced);
  linked("elsewhere", "g2", synced);
  answerWorkspaces(R"([{"gid":"w1"},{"gid":"w2"}])");
  answerTasks(200, R"({"data":[{"gid":"g1","name":"New","completed":true}]})");
  answerTasks(503, "{}");

  EXPECT_EQ(pull(), PullOutcome::failed("status 503"));

  for (const auto& [id, task] : stored()) {
    EXPECT_EQ(task.title, id);
    EXPECT_EQ(task.status, "scheduled");
    EXPECT_EQ(task.externalSyncedAt, synced);
  }
}

TEST_F(AsanaSyncTest, FailuresLeaveTasksAndTheTokenAloneAndAnUnreadableReplyReachesTheCaller) {
  const Task startOnly =
      store(Task{.id = "s", .userId = "ann", .title = "s", .status = "scheduled", .scheduledStart = ten});
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(startOnly)).externalProvider, std::nullopt);
  EXPECT_TRUE(server.requests().empty());

  const Task task = linked("t", "g1", synced);
  server.enqueue("PUT", "/api/1.0/tasks/g1", LoopbackResponse::json(401, R"({"errors":[]})"));
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(task)).externalSyncedAt, synced);
  EXPECT_EQ(secrets->values()["asana_token"], "pat-1");

  server.enqueue("GET", "/api/1.0/users/me", LoopbackResponse::json(200, "<html>"));
  EXPECT_THROW(pull(), nlohmann::json::exception);

  baseUrl = testing::closedPortUrl();
  _service.reset();
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(task)).externalSyncedAt, synced);
  EXPECT_EQ(pull(), PullOutcome::failed("no response"));
  EXPECT_EQ(stored()["t"].externalSyncedAt, synced);
}

}  // namespace
}  // namespace tovra
