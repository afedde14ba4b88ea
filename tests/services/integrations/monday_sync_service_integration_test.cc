// Monday two-way sync against a stand-in Monday GraphQL endpoint: the exact documents and variables of a
// create, a rename and a delete, and a pull over every items page that re-links imports and unlinks only
// the items that are gone from the target board.
#include "app/services/integrations/monday_sync_service.h"

#include <gtest/gtest.h>

#include "app/services/integrations/created_remote_items.h"
#include "tests/services/integrations/task_tracker_sync_fixture.h"

namespace tovra {
namespace {

using models::Task;
using testing::ExpectedRequest;
using testing::expectRequest;

ExpectedRequest graphql(const std::string& body) {
  return ExpectedRequest{"POST", "/v2", "", "tok-1", "application/json", std::nullopt, body};
}

std::string item(const std::string& id, const std::string& name, const char* updated = "2025-06-01T00:00:00Z") {
  return R"({"id":")" + id + R"(","name":")" + name + R"(","updated_at":")" + updated + "\"}";
}

std::string firstPage(const std::string& items, const char* cursor) {
  return R"({"data":{"boards":[{"items_page":{"cursor":)" + std::string(cursor) + R"(,"items":[)" + items + "]}}]}}";
}

class MondaySyncTest : public testing::TaskTrackerSyncTestOf<MondaySyncService> {
 protected:
  MondaySyncTest() {
    setNow(now);
    secrets->values()["monday_token"] = "tok-1";
    preferences->setString(MondaySyncService::kBoardKey, "b1");
  }

  Task linked(const char* id, const char* itemId, std::optional<DateTime> syncedAt) {
    return store(Task{.id = id, .userId = "ann", .title = id, .status = "scheduled", .scheduledStart = ten,
                      .scheduledEnd = noon, .externalProvider = "monday", .externalEventId = itemId,
                      .externalSyncedAt = syncedAt});
  }
  void answer(const std::string& body) { server.enqueue("POST", "/v2", LoopbackResponse::json(200, body)); }

  testing::ScopedTimeZone zone{"America/New_York"};
  const DateTime now = DateTime::local(2025, 6, 1, 9, 0);
  const DateTime ten = DateTime::local(2025, 6, 2, 10, 0);
  const DateTime noon = DateTime::local(2025, 6, 2, 12, 0);
  const DateTime synced = DateTime::local(2025, 5, 30, 8, 0);
};

TEST_F(MondaySyncTest, ACreateNamesTheBoardAndEveryLaterPushRenamesWhileUnschedulingSendsNothing) {
  answer(R"({"data":{"create_item":{"id":"501"}}})");
  answer(R"({"data":{"change_simple_column_value":{"id":"501"}}})");
  const Task given = store(Task{.id = "t", .userId = "ann", .title = "Plan \"Q3\"", .status = "scheduled",
                                .scheduledStart = ten, .scheduledEnd = noon});

  const Task created = runUntilComplete(service().pushScheduledTask(given));
  Task moved = created;
  moved.scheduledStart = noon;
  moved.scheduledEnd = noon + std::chrono::hours(1);
  const Task renamed = runUntilComplete(service().pushScheduledTask(moved));
  Task backlog = renamed;
  backlog.status = "backlog";
  backlog.scheduledStart.reset();
  backlog.scheduledEnd.reset();
  const Task unscheduled = runUntilComplete(service().pushUnscheduledTask(backlog, std::nullopt));

  ASSERT_EQ(server.requests().size(), 2u);
  expectRequest(server.requests()[0],
                graphql(R"({"query":"mutation CreateItem($boardId: ID!, $itemName: String!) )"
                        R"({ create_item(board_id: $boardId, item_name: $itemName) { id } }",)"
                        R"("variables":{"boardId":"b1","itemName":"Plan \"Q3\""}})"));
  expectRequest(server.requests()[1],
                graphql(R"({"query":"mutation Rename($boardId: ID!, $itemId: ID!, $columnId: String!, $value: String!) )"
                        R"({ change_simple_column_value(board_id: $boardId, item_id: $itemId, column_id: $columnId, )"
                        R"(value: $value) { id } }",)"
                        R"("variables":{"boardId":"b1","itemId":"501","columnId":"name","value":"Plan \"Q3\""}})"));
  EXPECT_EQ(created.externalEventId, "b1#501");
  EXPECT_EQ(renamed.externalSyncedAt, now);
  EXPECT_EQ(unscheduled.externalEventId, "b1#501");
}

TEST_F(MondaySyncTest, ARepliedErrorFailsEvenWithDataAndABareIdSendsNothing) {
  answer(R"({"data":{"change_simple_column_value":{"id":"7"}},"errors":[{"message":"no"}]})");
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(linked("t", "b1#7", synced))).externalSyncedAt, synced);
  answer(R"({"data":{"boards":[]},"errors":[{"message":"no"}]})");
  EXPECT_EQ(pull(), PullOutcome::failed("request failed"));
  EXPECT_EQ(stored()["t"].externalProvider, "monday");

  CreatedRemoteItems(preferences.get(), "monday").add("8");
  const Task bare = linked("bare", "8", synced);
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(bare)).externalSyncedAt, synced);
  runUntilComplete(service().pushDeletedTask(bare));
  EXPECT_EQ(server.requests().size(), 2u);

  answer("[]");
  EXPECT_THROW(pull(), std::runtime_error);
}

TEST_F(MondaySyncTest, DeletingRemovesOnlyAnItemThisAppCreated) {
  answer(R"({"data":{"delete_item":{"id":"9"}}})");
  CreatedRemoteItems(preferences.get(), "monday").add("b1#9");

  runUntilComplete(service().pushDeletedTask(linked("imported", "b1#3", synced)));
  runUntilComplete(service().pushDeletedTask(linked("created", "b1#9", synced)));

  ASSERT_EQ(server.requests().size(), 1u);
  expectRequest(server.requests()[0],
                graphql(R"({"query":"mutation DeleteItem($itemId: ID!) { delete_item(item_id: $itemId) { id } }",)"
                        R"("variables":{"itemId":"9"}})"));
  EXPECT_FALSE(CreatedRemoteItems(preferences.get(), "monday").contains("b1#9"));
}

TEST_F(MondaySyncTest, APullReadsEveryPageRelinksImportsAndUnlinksOnlyItemsGoneFromTheBoard) {
  linked("first-page", "b1#1", synced);
  linked("second-page", "b1#250", synced);
  linked("import", "42", synced);
  linked("unmatched-import", "9999", synced);
  linked("other-board", "b2#1", synced);
  linked("gone", "b1#777", synced);
  std::string page1;
  std::string page2;
  for (int id = 1; id <= 200; ++id) page1 += (id > 1 ? "," : "") + item(std::to_string(id), "Item " + std::to_string(id));
  for (int id = 201; id <= 250; ++id) page2 += (id > 201 ? "," : "") + item(std::to_string(id), "Item " + std::to_string(id));
  answer(firstPage(page1, R"("c-2")"));
  answer(R"({"data":{"next_items_page":{"cursor":null,"items":[)" + page2 + "]}}}");

  EXPECT_EQ(pull(), PullOutcome::pulled());

  ASSERT_EQ(server.requests().size(), 2u);
  expectRequest(server.requests()[0],
                graphql(R"({"query":"query Items($boardId: ID!) { boards(ids: [$boardId]) )"
                        R"({ items_page(limit: 200) { cursor items { id name updated_at } } } }",)"
                        R"("variables":{"boardId":"b1"}})"));
  expectRequest(server.requests()[1],
                graphql(R"({"query":"query NextItems($cursor: String!) { next_items_page(limit: 200, cursor: $cursor) )"
                        R"({ cursor items { id name updated_at } } }","variables":{"cursor":"c-2"}})"));
  auto tasks = stored();
  EXPECT_EQ(tasks["first-page"].title, "Item 1");
  EXPECT_EQ(tasks["second-page"].title, "Item 250");
  EXPECT_EQ(tasks["import"].title, "Item 42");
  EXPECT_EQ(tasks["import"].externalEventId, "b1#42");
  EXPECT_EQ(tasks["unmatched-import"].externalEventId, "9999");
  EXPECT_EQ(tasks["unmatched-import"].externalSyncedAt, synced);
  EXPECT_EQ(tasks["other-board"].externalEventId, "b2#1");
  EXPECT_EQ(tasks["other-board"].title, "other-board");
  EXPECT_EQ(tasks["gone"].externalProvider, std::nullopt);
  EXPECT_EQ(tasks["gone"].status, "backlog");

  // The re-linked import now names its board, so the next push renames its item.
  answer(R"({"data":{"change_simple_column_value":{"id":"42"}}})");
  Task renamedHere = tasks["import"];
  renamedHere.title = "Renamed here";
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(renamedHere)).externalSyncedAt, now);
  ASSERT_EQ(server.requests().size(), 3u);
  EXPECT_NE(server.requests()[2].body.find(
                R"("variables":{"boardId":"b1","itemId":"42","columnId":"name","value":"Renamed here"})"),
            std::string::npos);
}

TEST_F(MondaySyncTest, ABoardTheApiDoesNotKnowUnlinksItsTasksAndAClosedPortWritesNothing) {
  linked("t", "b1#1", synced);
  baseUrl = testing::closedPortUrl();
  EXPECT_EQ(pull(), PullOutcome::failed("request failed"));
  EXPECT_EQ(stored()["t"].externalProvider, "monday");

  baseUrl = server.baseUrl();
  _service.reset();
  answer(R"({"data":{"boards":[]}})");
  EXPECT_EQ(pull(), PullOutcome::pulled());
  EXPECT_EQ(stored()["t"].externalProvider, std::nullopt);
}

}  // namespace
}  // namespace tovra
