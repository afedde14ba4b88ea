// Todoist two-way sync against a stand-in Todoist: REST pushes with start and length, and Sync API pulls
// of changed items whose sync token belongs to the account it was read under.
#include "app/services/integrations/todoist_sync_service.h"

#include <gtest/gtest.h>

#include "app/services/integrations/created_remote_items.h"
#include "tests/services/integrations/task_tracker_sync_fixture.h"

namespace tovra {
namespace {

using models::Task;
using testing::ExpectedRequest;
using testing::expectRequest;

constexpr const char* kForm = "application/x-www-form-urlencoded";

std::string syncForm(const std::string& encodedToken) {
  return "sync_token=" + encodedToken + "&resource_types=%5B%22items%22%5D";
}

class TodoistSyncTest : public testing::TaskTrackerSyncTestOf<TodoistSyncService> {
 protected:
  TodoistSyncTest() {
    setNow(now);
    secrets->values()["todoist_token"] = "tok-1";
    preferences->setBool(TodoistSyncService::kEnabledKey, true);
    preferences->setString(TodoistSyncService::kUserIdKey, "u1");
  }

  Task linked(const char* id, const char* itemId, std::optional<DateTime> syncedAt, const char* status = "scheduled") {
    return store(Task{.id = id, .userId = "ann", .title = id, .status = status, .scheduledStart = nine,
                      .scheduledEnd = ten, .externalProvider = "todoist", .externalEventId = itemId,
                      .externalSyncedAt = syncedAt});
  }
  void answerSync(int status, const std::string& body) {
    server.enqueue("POST", "/sync/v9/sync", LoopbackResponse::json(status, body));
  }

  testing::ScopedTimeZone zone{"Europe/Berlin"};
  const DateTime now = DateTime::local(2025, 6, 1, 9, 0);
  const DateTime nine = DateTime::local(2025, 6, 2, 9, 0);
  const DateTime ten = DateTime::local(2025, 6, 2, 10, 0);
  const DateTime synced = DateTime::local(2025, 5, 30, 8, 0);
};

TEST_F(TodoistSyncTest, PushesSendTheStartInUtcAndTheLengthInWholeMinutesAndEncodeTheId) {
  server.enqueue("POST", "/rest/v2/tasks", LoopbackResponse::json(200, R"({"id":4242})"));
  server.enqueue("POST", "/rest/v2/tasks/a/b?c", LoopbackResponse::json(200, "{}"));
  const Task fresh = store(Task{.id = "t", .userId = "ann", .title = "Write", .status = "scheduled",
                                .scheduledStart = nine, .scheduledEnd = nine + std::chrono::minutes(90)});
  Task partMinute = linked("p", "a/b?c", synced);
  partMinute.scheduledEnd = nine + std::chrono::minutes(45) + std::chrono::seconds(59);
  partMinute.notes = "never sent";

  const Task created = runUntilComplete(service().pushScheduledTask(fresh));
  const Task updated = runUntilComplete(service().pushScheduledTask(partMinute));

  ASSERT_EQ(server.requests().size(), 2u);
  expectRequest(server.requests()[0],
                ExpectedRequest{"POST", "/rest/v2/tasks", "", "Bearer tok-1", "application/json", std::nullopt,
                                R"({"content":"Write","due_datetime":"2025-06-02T07:00:00.000Z",)"
                                R"("duration":90,"duration_unit":"minute"})"});
  expectRequest(server.requests()[1],
                ExpectedRequest{"POST", "/rest/v2/tasks/a/b?c", "", "Bearer tok-1", "application/json", std::nullopt,
                                R"({"content":"p","due_datetime":"2025-06-02T07:00:00.000Z",)"
                                R"("duration":45,"duration_unit":"minute"})"});
  EXPECT_EQ(created.externalEventId, "4242");
  EXPECT_TRUE(CreatedRemoteItems(preferences.get(), "todoist").contains("4242"));
  EXPECT_EQ(updated.externalSyncedAt, now);
}

// The stand-in keeps the path as it came over the wire: "/" and " " inside an id stay escaped, and an id
// of "." or ".." (which URL parsers fold into the parent path) never becomes a request.
TEST_F(TodoistSyncTest, AnIdTravelsAsOneEscapedSegmentAndDotIdsAreNeverSent) {
  server.enqueue("POST", "/rest/v2/tasks/a/b c", LoopbackResponse::json(200, "{}"));
  runUntilComplete(service().pushScheduledTask(linked("slash", "a/b c", synced)));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].rawPath, "/rest/v2/tasks/a%2Fb%20c");

  server.clearRequests();
  server.on("POST", "/rest/v2", [](const LoopbackRequest&) { return LoopbackResponse::json(200, "{}"); });
  server.on("POST", "/rest/v2/tasks", [](const LoopbackRequest&) { return LoopbackResponse::json(200, "{}"); });
  for (const char* id : {".", ".."}) {
    try {
      runUntilComplete(service().pushScheduledTask(linked("dots", id, synced)));
    } catch (const std::exception&) {
      // refused: whether the service reports it or keeps it is its own affair
    }
  }
  EXPECT_TRUE(server.requests().empty()) << server.requests()[0].rawPath;
}

TEST_F(TodoistSyncTest, UnschedulingSendsNoDateAndDeletingOnlyForCreatedItems) {
  server.enqueue("POST", "/rest/v2/tasks/9", LoopbackResponse::json(200, "{}"));
  server.enqueue("DELETE", "/rest/v2/tasks/9", LoopbackResponse::json(204, ""));
  const Task unscheduled = runUntilComplete(service().pushUnscheduledTask(linked("t", "9", synced, "backlog"), std::nullopt));
  runUntilComplete(service().pushDeletedTask(linked("imported", "8", synced)));
  CreatedRemoteItems(preferences.get(), "todoist").add("9");
  runUntilComplete(service().pushDeletedTask(unscheduled));

  ASSERT_EQ(server.requests().size(), 2u);
  expectRequest(server.requests()[0], ExpectedRequest{"POST", "/rest/v2/tasks/9", "", "Bearer tok-1",
                                                      "application/json", std::nullopt, R"({"due_string":"no date"})"});
  expectRequest(server.requests()[1],
                ExpectedRequest{"DELETE", "/rest/v2/tasks/9", "", "Bearer tok-1", std::nullopt, std::nullopt, ""});
  EXPECT_EQ(unscheduled.externalSyncedAt, now);
}

TEST_F(TodoistSyncTest, APullAppliesChangedItemsByTheirKindAndStoresTheTokenForTheAccount) {
  linked("days", "1", synced);
  Task estimated = linked("estimated", "2", synced);
  estimated.estimatedDurationMinutes = 50;
  store(estimated);
  linked("no-length", "3", synced);
  linked("date-only", "4", synced);
  linked("deleted", "5", synced);
  linked("checked", "6", synced);
  linked("stale", "7", synced);
  Task completedHere = linked("completed-here", "8", synced, "completed");
  completedHere.completedAt = synced;
  store(completedHere);
  linked("absent", "9", synced);
  answerSync(200, R"({"sync_token":"next-1","items":[
      {"id":"1","content":"Days","due":{"datetime":"2025-06-03T08:00:00Z"},"duration":{"amount":2,"unit":"day"}},
      {"id":"2","content":"Estimated","due":{"datetime":"2025-06-03T10:00:00"},"duration":null},
      {"id":"3","content":"No length","due":{"datetime":"2025-06-03T10:00:00"}},
      {"id":"4","content":"Date only","due":{"date":"2025-06-03"}},
      {"id":"5","is_deleted":true},
      {"id":"6","checked":true,"date_completed":"2025-05-31T16:00:00Z"},
      {"id":"7","content":"Stale","due":{"datetime":"2025-06-03T10:00:00"},"updated_at":"2025-05-29T00:00:00Z"},
      {"id":"8","content":"Moved","due":{"datetime":"2025-06-04T10:00:00"},"updated_at":"2025-05-31T00:00:00Z"},
      {"id":"99","content":"Not linked","due":{"datetime":"2025-06-03T10:00:00"}}]})");

  EXPECT_EQ(pull(), PullOutcome::pulled());

  ASSERT_EQ(server.requests().size(), 1u);
  expectRequest(server.requests()[0], ExpectedRequest{"POST", "/sync/v9/sync", "", "Bearer tok-1", kForm,
                                                      std::nullopt, syncForm("%2A")});
  auto tasks = stored();
  EXPECT_EQ(tasks.size(), 9u);  // the unlinked item was not imported
  EXPECT_TRUE(tasks["days"].scheduledStart->isAtSameMomentAs(DateTime::utc(2025, 6, 3, 8, 0)));
  EXPECT_EQ(*tasks["days"].scheduledEnd - *tasks["days"].scheduledStart, std::chrono::minutes(2880));
  EXPECT_EQ(tasks["days"].title, "Days");
  EXPECT_EQ(tasks["estimated"].scheduledStart, DateTime::local(2025, 6, 3, 10, 0));
  EXPECT_EQ(tasks["estimated"].scheduledEnd, DateTime::local(2025, 6, 3, 10, 50));
  EXPECT_EQ(tasks["no-length"].scheduledEnd, DateTime::local(2025, 6, 3, 10, 30));
  EXPECT_EQ(tasks["date-only"].title, "date-only");
  EXPECT_EQ(tasks["date-only"].externalSyncedAt, synced);
  EXPECT_EQ(tasks["deleted"].status, "backlog");
  EXPECT_FALSE(tasks["deleted"].externalProvider || tasks["deleted"].externalEventId ||
               tasks["deleted"].scheduledStart);
  EXPECT_EQ(tasks["checked"].status, "completed");
  EXPECT_TRUE(tasks["checked"].completedAt->isAtSameMomentAs(DateTime::utc(2025, 5, 31, 16, 0)));
  EXPECT_EQ(tasks["stale"].title, "stale");
  EXPECT_EQ(tasks["completed-here"].status, "completed");
  EXPECT_EQ(tasks["completed-here"].completedAt, synced);
  EXPECT_EQ(tasks["completed-here"].scheduledStart, DateTime::local(2025, 6, 4, 10, 0));
  EXPECT_EQ(tasks["absent"].externalSyncedAt, synced);
  EXPECT_EQ(preferences->getString(TodoistSyncService::kSyncTokenKey), "next-1");
  EXPECT_EQ(preferences->getString(TodoistSyncService::kSyncTokenUserKey), "u1");
}

TEST_F(TodoistSyncTest, TheSyncTokenIsSentForItsOwnAccountOnlyAndAFailedPullKeepsIt) {
  answerSync(200, R"({"sync_token":"t/1","items":[]})");
  answerSync(200, R"({"sync_token":"t2","items":[]})");
  answerSync(503, "{}");
  answerSync(200, R"({"sync_token":"t3","items":[]})");

  pull();
  // Disconnected and connected again to the same account: the token goes on.
  preferences->remove(TodoistSyncService::kUserIdKey);
  preferences->setString(TodoistSyncService::kUserIdKey, "u1");
  pull();
  preferences->setString(TodoistSyncService::kUserIdKey, "u2");
  EXPECT_EQ(pull(), PullOutcome::failed("status 503"));
  EXPECT_EQ(preferences->getString(TodoistSyncService::kSyncTokenKey), "t2");
  pull();

  ASSERT_EQ(server.requests().size(), 4u);
  EXPECT_EQ(server.requests()[0].body, syncForm("%2A"));
  EXPECT_EQ(server.requests()[1].body, syncForm("t%2F1"));
  EXPECT_EQ(server.requests()[2].body, syncForm("%2A"));
  EXPECT_EQ(server.requests()[3].body, syncForm("%2A"));
  EXPECT_EQ(preferences->getString(TodoistSyncService::kSyncTokenKey), "t3");
  EXPECT_EQ(preferences->getString(TodoistSyncService::kSyncTokenUserKey), "u2");
}

TEST_F(TodoistSyncTest, FailuresLeaveTasksAndTheTokenAloneAndAnUnreadableReplyReachesTheCaller) {
  const Task startOnly =
      store(Task{.id = "s", .userId = "ann", .title = "s", .status = "scheduled", .scheduledStart = nine});
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(startOnly)).externalProvider, std::nullopt);
  EXPECT_TRUE(server.requests().empty());

  const Task task = linked("t", "1", synced);
  server.enqueue("POST", "/rest/v2/tasks/1", LoopbackResponse::json(401, "{}"));
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(task)).externalSyncedAt, synced);
  EXPECT_EQ(secrets->values()["todoist_token"], "tok-1");

  answerSync(200, "not json");
  EXPECT_THROW(pull(), nlohmann::json::exception);
  EXPECT_FALSE(preferences->getString(TodoistSyncService::kSyncTokenKey).has_value());

  baseUrl = testing::closedPortUrl();
  _service.reset();
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(task)).externalSyncedAt, synced);
  EXPECT_EQ(pull(), PullOutcome::failed("no response"));
  EXPECT_EQ(stored()["t"].externalSyncedAt, synced);
}

}  // namespace
}  // namespace tovra
