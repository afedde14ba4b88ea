// Notion two-way sync against a stand-in Notion: the schema read before every push, unschedule and pull,
// the exact page properties written, and what a pull over every query page takes from a page, or leaves.
#include "app/services/integrations/notion_sync_service.h"

#include <gtest/gtest.h>

#include "app/services/integrations/created_remote_items.h"
#include "tests/services/integrations/task_tracker_sync_fixture.h"

namespace tovra {
namespace {

using models::Task;
using testing::ExpectedRequest;
using testing::expectRequest;

constexpr const char* kTwoDates =
    R"({"properties":{"Notes":{"type":"rich_text"},"Name":{"type":"title"},"Due":{"type":"date"},"Later":{"type":"date"}}})";
constexpr const char* kNoDate = R"({"properties":{"Name":{"type":"title"}}})";
constexpr const char* kNoTitle = R"({"properties":{"Due":{"type":"date"}}})";
constexpr const char* kProperties =
    R"({"Name":{"title":[{"text":{"content":"Write"}}]},)"
    R"("Due":{"date":{"start":"2025-06-02T14:00:00.000Z","end":"2025-06-02T16:00:00.000Z"}}})";

ExpectedRequest notion(std::string method, std::string path, std::string body) {
  return ExpectedRequest{std::move(method), std::move(path), "", "Bearer sec-1", "application/json", std::nullopt,
                         std::move(body)};
}

class NotionSyncTest : public testing::TaskTrackerSyncTestOf<NotionSyncService> {
 protected:
  NotionSyncTest() {
    setNow(now);
    secrets->values()["notion_token"] = "sec-1";
    preferences->setString(NotionSyncService::kDatabaseKey, "db1");
  }

  Task linked(const char* id, const char* pageId, std::optional<DateTime> syncedAt, const char* status = "scheduled") {
    return store(Task{.id = id, .userId = "ann", .title = id, .status = status, .scheduledStart = ten,
                      .scheduledEnd = noon, .externalProvider = "notion", .externalEventId = pageId,
                      .externalSyncedAt = syncedAt});
  }
  Task unlinked() {
    return store(Task{.id = "t", .userId = "ann", .title = "Write", .status = "scheduled", .scheduledStart = ten,
                      .scheduledEnd = noon});
  }
  void answerSchema(const char* schema) {
    server.enqueue("GET", "/v1/databases/db1", LoopbackResponse::json(200, schema));
  }
  void answerQuery(const std::string& body) {
    server.enqueue("POST", "/v1/databases/db1/query", LoopbackResponse::json(200, body));
  }
  static std::string page(const char* id, const std::string& properties) {
    return std::string(R"({"id":")") + id + R"(","last_edited_time":"2025-06-01T00:00:00.000Z","properties":)" +
           properties + "}";
  }

  testing::ScopedTimeZone zone{"America/New_York"};
  const DateTime now = DateTime::local(2025, 6, 1, 9, 0);
  const DateTime ten = DateTime::local(2025, 6, 2, 10, 0);
  const DateTime noon = DateTime::local(2025, 6, 2, 12, 0);
  const DateTime synced = DateTime::local(2025, 5, 30, 8, 0);
};

TEST_F(NotionSyncTest, APushReadsTheSchemaAndWritesTheTitleAndTheFirstDateProperty) {
  answerSchema(kTwoDates);
  server.enqueue("POST", "/v1/pages", LoopbackResponse::json(200, R"({"id":"p/1"})"));
  answerSchema(kNoDate);
  server.enqueue("PATCH", "/v1/pages/p/1", LoopbackResponse::json(200, "{}"));

  const Task created = runUntilComplete(service().pushScheduledTask(unlinked()));
  const Task updated = runUntilComplete(service().pushScheduledTask(created));

  ASSERT_EQ(server.requests().size(), 4u);
  expectRequest(server.requests()[0], notion("GET", "/v1/databases/db1", ""));
  EXPECT_EQ(server.requests()[0].header("Notion-Version"), "2022-06-28");
  expectRequest(server.requests()[1], notion("POST", "/v1/pages",
                                             std::string(R"({"parent":{"database_id":"db1"},"properties":)") +
                                                 kProperties + "}"));
  expectRequest(server.requests()[3],
                notion("PATCH", "/v1/pages/p/1", R"({"properties":{"Name":{"title":[{"text":{"content":"Write"}}]}}})"));
  EXPECT_EQ(created.externalEventId, "p/1");
  EXPECT_EQ(updated.externalSyncedAt, now);
  EXPECT_TRUE(CreatedRemoteItems(preferences.get(), "notion").contains("p/1"));
}

TEST_F(NotionSyncTest, WithoutATitlePropertyOrADatePropertyOnlyTheSchemaIsRead) {
  answerSchema(kNoTitle);
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(unlinked())).externalProvider, std::nullopt);
  answerSchema(kNoDate);
  Task backlog = linked("l", "p1", synced, "backlog");
  EXPECT_EQ(runUntilComplete(service().pushUnscheduledTask(backlog, std::nullopt)).externalSyncedAt, synced);
  answerSchema(kTwoDates);
  server.enqueue("PATCH", "/v1/pages/p1", LoopbackResponse::json(200, "{}"));
  EXPECT_EQ(runUntilComplete(service().pushUnscheduledTask(backlog, std::nullopt)).externalSyncedAt, now);

  ASSERT_EQ(server.requests().size(), 4u);
  EXPECT_EQ(server.requests()[1].method, "GET");
  expectRequest(server.requests()[3], notion("PATCH", "/v1/pages/p1", R"({"properties":{"Due":{"date":null}}})"));
}

TEST_F(NotionSyncTest, DeletingArchivesOnlyAPageThisAppCreatedEvenWithoutATarget) {
  server.enqueue("PATCH", "/v1/pages/made", LoopbackResponse::json(200, "{}"));
  CreatedRemoteItems(preferences.get(), "notion").add("made");
  preferences->remove(NotionSyncService::kDatabaseKey);

  runUntilComplete(service().pushDeletedTask(linked("imported", "users-own", synced)));
  runUntilComplete(service().pushDeletedTask(linked("created", "made", synced)));

  ASSERT_EQ(server.requests().size(), 1u);
  expectRequest(server.requests()[0], notion("PATCH", "/v1/pages/made", R"({"archived":true})"));
}

TEST_F(NotionSyncTest, APullReadsEveryQueryPageAndTakesTitlesAndTimedDatesOnly) {
  linked("start-only", "p1", synced);
  linked("whole-day", "p2", synced);
  linked("pieces", "p3", synced);
  linked("untitled", "p4", synced);
  linked("second-date", "p5", synced);
  linked("archived", "p6", synced);
  linked("other-database", "p7", synced);
  linked("deleted", "p8", synced);
  answerSchema(kTwoDates);
  answerQuery(R"({"has_more":true,"next_cursor":"cur-2","results":[)" +
              page("p1", R"({"Due":{"type":"date","date":{"start":"2025-06-03T13:00:00.000Z","end":null}}})") + "," +
              page("p2", R"({"Name":{"type":"title","title":[{"plain_text":"Day"}]},"Due":{"type":"date","date":{"start":"2025-06-04"}}})") +
              "," +
              page("p3", R"({"Name":{"type":"title","title":[{"plain_text":"Two "},{"href":null},{"plain_text":"pieces"}]}})") +
              "]}");
  answerQuery(R"({"has_more":false,"next_cursor":null,"results":[)" +
              page("p4", R"({"Name":{"type":"title","title":[]}})") + "," +
              page("p5", R"({"Due":{"type":"date","date":null},"Later":{"type":"date","date":{"start":"2025-06-05T13:00:00.000Z","end":"2025-06-05T15:00:00.000Z"}}})") +
              "]}");
  server.enqueue("GET", "/v1/pages/p6", LoopbackResponse::json(200, R"({"id":"p6","archived":true})"));
  server.enqueue("GET", "/v1/pages/p7", LoopbackResponse::json(200, R"({"id":"p7","archived":false,"parent":{"database_id":"db2"}})"));
  server.enqueue("GET", "/v1/pages/p8", LoopbackResponse::json(404, R"({"object":"error"})"));

  EXPECT_EQ(pull(), PullOutcome::pulled());

  ASSERT_EQ(server.requests().size(), 6u);
  expectRequest(server.requests()[0], notion("GET", "/v1/databases/db1", ""));
  expectRequest(server.requests()[1], notion("POST", "/v1/databases/db1/query", "{}"));
  expectRequest(server.requests()[2], notion("POST", "/v1/databases/db1/query", R"({"start_cursor":"cur-2"})"));
  expectRequest(server.requests()[3], notion("GET", "/v1/pages/p6", ""));
  auto tasks = stored();
  EXPECT_TRUE(tasks["start-only"].scheduledStart->isAtSameMomentAs(DateTime::utc(2025, 6, 3, 13, 0)));
  EXPECT_TRUE(tasks["start-only"].scheduledEnd->isAtSameMomentAs(DateTime::utc(2025, 6, 3, 13, 30)));
  EXPECT_EQ(tasks["whole-day"].title, "Day");
  EXPECT_EQ(tasks["whole-day"].scheduledStart, ten);
  EXPECT_EQ(tasks["whole-day"].externalSyncedAt, now);
  EXPECT_EQ(tasks["pieces"].title, "Two pieces");
  EXPECT_EQ(tasks["untitled"].title, "untitled");
  EXPECT_EQ(tasks["second-date"].scheduledEnd, noon);  // the schema's date is empty: another one is never read
  EXPECT_EQ(tasks["archived"].externalProvider, std::nullopt);
  EXPECT_EQ(tasks["archived"].status, "backlog");
  EXPECT_EQ(tasks["other-database"].externalProvider, "notion");
  EXPECT_EQ(tasks["other-database"].externalSyncedAt, synced);
  EXPECT_EQ(tasks["deleted"].externalProvider, std::nullopt);
}

// The push writes the first date property in the database's order; reading another one would swap the
// times into it on the next push.
TEST_F(NotionSyncTest, APullReadsTheDatePropertyAPushWritesWhateverTheirNames) {
  constexpr const char* kZeitFirst = R"({"properties":{"Zeit":{"type":"date"},"Name":{"type":"title"},"Due":{"type":"date"}}})";
  linked("t", "p1", synced);
  answerSchema(kZeitFirst);
  server.enqueue("PATCH", "/v1/pages/p1", LoopbackResponse::json(200, "{}"));
  answerSchema(kZeitFirst);
  answerQuery(R"({"results":[)" +
              page("p1", R"({"Zeit":{"type":"date","date":{"start":"2025-06-03T13:00:00.000Z","end":"2025-06-03T15:00:00.000Z"}},)"
                         R"("Name":{"type":"title","title":[{"plain_text":"Write"}]},)"
                         R"("Due":{"type":"date","date":{"start":"2025-06-09T08:00:00.000Z","end":"2025-06-09T09:00:00.000Z"}}})") +
              "]}");

  setNow(now - std::chrono::hours(48));  // the page is edited after this push
  runUntilComplete(service().pushScheduledTask(stored()["t"]));
  EXPECT_EQ(pull(), PullOutcome::pulled());

  ASSERT_GE(server.requests().size(), 2u);
  EXPECT_NE(server.requests()[1].body.find(R"("Zeit":{"date")"), std::string::npos) << server.requests()[1].body;
  const Task pulled = stored()["t"];
  EXPECT_TRUE(pulled.scheduledStart->isAtSameMomentAs(DateTime::utc(2025, 6, 3, 13, 0)));
  EXPECT_TRUE(pulled.scheduledEnd->isAtSameMomentAs(DateTime::utc(2025, 6, 3, 15, 0)));
}

// Pages list their properties in their own order, which need not be the database's: the pull still reads
// the schema's date property.
TEST_F(NotionSyncTest, APullReadsTheSchemasDatePropertyWhereverThePageListsIt) {
  linked("t", "p1", synced);
  answerSchema(kTwoDates);  // "Due" before "Later"
  answerQuery(R"({"results":[)" +
              page("p1", R"({"Later":{"type":"date","date":{"start":"2025-06-09T08:00:00.000Z","end":"2025-06-09T09:00:00.000Z"}},)"
                         R"("Due":{"type":"date","date":{"start":"2025-06-03T13:00:00.000Z","end":"2025-06-03T15:00:00.000Z"}}})") +
              "]}");
  EXPECT_EQ(pull(), PullOutcome::pulled());
  const Task pulled = stored()["t"];
  EXPECT_TRUE(pulled.scheduledStart->isAtSameMomentAs(DateTime::utc(2025, 6, 3, 13, 0)));
  EXPECT_TRUE(pulled.scheduledEnd->isAtSameMomentAs(DateTime::utc(2025, 6, 3, 15, 0)));
}

TEST_F(NotionSyncTest, APullNeverReopensATaskCompletedHere) {
  Task done = linked("done", "p1", synced, "completed");
  done.completedAt = synced;
  store(done);
  answerSchema(kTwoDates);
  answerQuery(R"({"results":[)" +
              page("p1", R"({"Due":{"type":"date","date":{"start":"2025-06-03T13:00:00.000Z","end":"2025-06-03T15:00:00.000Z"}}})") +
              "]}");
  EXPECT_EQ(pull(), PullOutcome::pulled());
  const Task pulled = stored()["done"];
  EXPECT_EQ(pulled.status, "completed");
  EXPECT_EQ(pulled.completedAt, synced);
  EXPECT_TRUE(pulled.scheduledStart->isAtSameMomentAs(DateTime::utc(2025, 6, 3, 13, 0)));
}

TEST_F(NotionSyncTest, FailuresWriteNothingAndAnUnreadableTimeReachesTheCaller) {
  linked("t", "p1", synced);
  server.enqueue("GET", "/v1/databases/db1", LoopbackResponse::json(500, "{}"));
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(stored()["t"])).externalSyncedAt, synced);
  server.enqueue("GET", "/v1/databases/db1", LoopbackResponse::json(503, "{}"));
  EXPECT_EQ(pull(), PullOutcome::failed("status 503"));
  answerSchema(kTwoDates);
  server.enqueue("POST", "/v1/databases/db1/query", LoopbackResponse::json(502, "{}"));
  EXPECT_EQ(pull(), PullOutcome::failed("status 502"));
  answerSchema(kTwoDates);
  answerQuery(R"({"results":[)" + page("p1", R"({"Due":{"type":"date","date":{"start":"2025-06-03Tnoon"}}})") + "]}");
  EXPECT_THROW(pull(), std::runtime_error);
  EXPECT_THROW(runUntilComplete(service().request("DELETE", "/pages/p1", "sec-1", std::nullopt)),
               std::invalid_argument);

  baseUrl = testing::closedPortUrl();
  _service.reset();
  EXPECT_EQ(pull(), PullOutcome::failed("no response"));
  EXPECT_EQ(stored()["t"].externalSyncedAt, synced);
  EXPECT_EQ(stored()["t"].scheduledStart, ten);
}

}  // namespace
}  // namespace tovra
