// Trello two-way sync against a stand-in Trello: the exact requests (key and token in the query), what a
// pull applies, unlinks and imports, and that the key and token never reach a log line or an error text.
#include "app/services/integrations/trello_sync_service.h"
#include "app/services/integrations/task_import_exception.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/services/integrations/created_remote_items.h"
#include "tests/services/integrations/task_tracker_sync_fixture.h"
#include "tests/support/log_capture.h"

namespace tovra {
namespace {

using models::Task;
using testing::ExpectedRequest;
using testing::expectRequest;

constexpr const char* kAuth = "key=k-1&token=tok-1";
constexpr const char* kTimes = "start=2025-06-02T14%3A00%3A00.000Z&due=2025-06-02T16%3A00%3A00.000Z";
constexpr const char* kCardsQuery = "fields=name%2Cdue%2Cstart%2Cclosed%2CdateLastActivity&key=k-1&token=tok-1";

ExpectedRequest bare(std::string method, std::string path, std::string rawQuery) {
  return ExpectedRequest{std::move(method), std::move(path), std::move(rawQuery), std::nullopt, std::nullopt,
                         std::nullopt, ""};
}

class TrelloSyncTest : public testing::TaskTrackerSyncTestOf<TrelloSyncService> {
 protected:
  TrelloSyncTest() {
    setNow(now);
    secrets->values()["trello_api_key"] = "k-1";
    secrets->values()["trello_token"] = "tok-1";
    preferences->setString(TrelloSyncService::kBoardKey, "b1");
    preferences->setString(TrelloSyncService::kListKey, "l1");
  }

  Task linked(const char* id, const char* cardId, std::optional<DateTime> syncedAt, const char* status = "scheduled") {
    return store(Task{.id = id, .userId = "ann", .title = id, .status = status, .scheduledStart = ten,
                      .scheduledEnd = noon, .externalProvider = "trello", .externalEventId = cardId,
                      .externalSyncedAt = syncedAt});
  }
  void answerCards(const std::string& cards) {
    server.enqueue("GET", "/1/boards/b1/cards/all", LoopbackResponse::json(200, cards));
  }
  std::vector<Task> importedFrom(const std::string& cardId) {
    std::vector<Task> out;
    for (auto& [id, task] : stored())
      if (task.externalEventId == cardId && id.size() == 36) out.push_back(task);
    return out;
  }

  testing::ScopedTimeZone zone{"America/New_York"};
  const DateTime now = DateTime::local(2025, 6, 1, 9, 0);
  const DateTime ten = DateTime::local(2025, 6, 2, 10, 0);
  const DateTime noon = DateTime::local(2025, 6, 2, 12, 0);
  const DateTime synced = DateTime::local(2025, 5, 30, 8, 0);
};

TEST_F(TrelloSyncTest, PushesSendNameStartAndDueInTheQueryAndUnschedulingEmptiesBothTimes) {
  server.enqueue("POST", "/1/cards", LoopbackResponse::json(200, R"({"id":"c/1"})"));
  server.on("PUT", "/1/cards/c/1", [](const LoopbackRequest&) { return LoopbackResponse::json(200, "{}"); });
  const Task given = store(Task{.id = "t", .userId = "ann", .title = "Write it", .status = "scheduled",
                                .scheduledStart = ten, .scheduledEnd = noon});

  const Task created = runUntilComplete(service().pushScheduledTask(given));
  const Task updated = runUntilComplete(service().pushScheduledTask(created));
  Task backlog = updated;
  backlog.status = "backlog";
  backlog.scheduledStart.reset();
  backlog.scheduledEnd.reset();
  const Task unscheduled = runUntilComplete(service().pushUnscheduledTask(backlog, std::nullopt));

  ASSERT_EQ(server.requests().size(), 3u);
  expectRequest(server.requests()[0],
                bare("POST", "/1/cards", std::string("idList=l1&name=Write%20it&") + kTimes + "&" + kAuth));
  expectRequest(server.requests()[1],
                bare("PUT", "/1/cards/c/1", std::string("name=Write%20it&") + kTimes + "&" + kAuth));
  expectRequest(server.requests()[2], bare("PUT", "/1/cards/c/1", std::string("start=&due=&") + kAuth));
  EXPECT_EQ(created.externalEventId, "c/1");
  EXPECT_EQ(unscheduled.externalEventId, "c/1");
  EXPECT_EQ(unscheduled.externalSyncedAt, now);
  EXPECT_TRUE(CreatedRemoteItems(preferences.get(), "trello").contains("c/1"));
}

TEST_F(TrelloSyncTest, WithoutAListNothingIsCreatedButLinkedCardsStillUpdate) {
  preferences->remove(TrelloSyncService::kListKey);
  server.enqueue("PUT", "/1/cards/c1", LoopbackResponse::json(200, "{}"));
  const Task fresh = store(Task{.id = "n", .userId = "ann", .title = "n", .status = "scheduled",
                                .scheduledStart = ten, .scheduledEnd = noon});

  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(fresh)).externalProvider, std::nullopt);
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(linked("t", "c1", synced))).externalSyncedAt, now);

  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "PUT");
}

TEST_F(TrelloSyncTest, APullAppliesCompletesImportsOnceAndUnlinksOnlyACardThatIsGone) {
  linked("due-only", "c1", synced);
  linked("moved", "c2", synced);
  linked("archived", "c3", synced);
  linked("other-board", "x1", synced);
  linked("gone", "x2", synced);
  linked("lookup-fails", "x3", synced);
  server.enqueue("GET", "/1/cards/x1", LoopbackResponse::json(200, R"({"id":"x1"})"));
  server.enqueue("GET", "/1/cards/x2", LoopbackResponse::json(404, "card not found"));
  server.enqueue("GET", "/1/cards/x3", LoopbackResponse::json(500, "{}"));
  const std::string cards = R"([
      {"id":"c1","name":"Due only","start":null,"due":"2025-06-05T14:00:00.000Z","closed":false,"dateLastActivity":"2025-06-01T00:00:00.000Z"},
      {"id":"c2","name":"Moved","start":"2025-06-03T13:00:00.000Z","due":"2025-06-03T14:00:00.000Z","closed":false,"dateLastActivity":"2025-06-01T00:00:00.000Z"},
      {"id":"c3","name":"Archived","closed":true,"dateLastActivity":"2025-06-01T00:00:00.000Z"},
      {"id":"n1","name":"New due only","due":"2025-06-05T14:00:00.000Z","closed":false},
      {"id":"n2","name":"New placed","start":"2025-06-04T13:00:00.000Z","due":"2025-06-04T14:00:00.000Z","closed":false},
      {"id":"n3","name":"New archived","closed":true}])";
  answerCards(cards);

  EXPECT_EQ(pull(), PullOutcome::pulled());

  ASSERT_EQ(server.requests().size(), 4u);
  expectRequest(server.requests()[0], bare("GET", "/1/boards/b1/cards/all", kCardsQuery));
  expectRequest(server.requests()[1], bare("GET", "/1/cards/x1", std::string("fields=id&") + kAuth));
  auto tasks = stored();
  EXPECT_EQ(tasks["due-only"].title, "due-only");
  EXPECT_EQ(tasks["due-only"].externalSyncedAt, synced);
  EXPECT_EQ(tasks["moved"].title, "Moved");
  EXPECT_TRUE(tasks["moved"].scheduledStart->isAtSameMomentAs(DateTime::utc(2025, 6, 3, 13, 0)));
  EXPECT_EQ(tasks["archived"].status, "completed");
  EXPECT_EQ(tasks["other-board"].externalProvider, "trello");
  EXPECT_EQ(tasks["lookup-fails"].externalProvider, "trello");
  EXPECT_EQ(tasks["gone"].externalProvider, std::nullopt);
  EXPECT_EQ(tasks["gone"].status, "backlog");
  const std::vector<Task> dueOnly = importedFrom("n1");
  ASSERT_EQ(dueOnly.size(), 1u);
  EXPECT_EQ(dueOnly[0].status, "backlog");
  EXPECT_EQ(dueOnly[0].scheduledEnd, std::nullopt);
  EXPECT_EQ(dueOnly[0].userId, "ann");
  EXPECT_EQ(dueOnly[0].externalSyncedAt, now);
  const std::vector<Task> placed = importedFrom("n2");
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].status, "scheduled");
  EXPECT_TRUE(placed[0].scheduledEnd->isAtSameMomentAs(DateTime::utc(2025, 6, 4, 14, 0)));
  EXPECT_TRUE(importedFrom("n3").empty());

  server.enqueue("GET", "/1/cards/x1", LoopbackResponse::json(200, R"({"id":"x1"})"));
  server.enqueue("GET", "/1/cards/x3", LoopbackResponse::json(200, R"({"id":"x3"})"));
  answerCards(cards);
  EXPECT_EQ(pull(), PullOutcome::pulled());
  EXPECT_EQ(importedFrom("n1").size(), 1u);
  EXPECT_EQ(importedFrom("n2").size(), 1u);
}

// A card's activity time moves with any comment: an open card is no word that the work is undone.
TEST_F(TrelloSyncTest, APullNeverReopensATaskCompletedHere) {
  Task done = linked("done", "c1", synced, "completed");
  done.completedAt = synced;
  store(done);
  linked("open", "c2", synced);
  answerCards(R"([
      {"id":"c1","name":"Commented","start":"2025-06-03T13:00:00.000Z","due":"2025-06-03T14:00:00.000Z","closed":false,"dateLastActivity":"2025-06-01T00:00:00.000Z"},
      {"id":"c2","name":"Moved","start":"2025-06-03T13:00:00.000Z","due":"2025-06-03T14:00:00.000Z","closed":false,"dateLastActivity":"2025-06-01T00:00:00.000Z"}])");

  EXPECT_EQ(pull(), PullOutcome::pulled());

  auto tasks = stored();
  EXPECT_EQ(tasks["done"].status, "completed");
  EXPECT_EQ(tasks["done"].completedAt, synced);
  EXPECT_EQ(tasks["done"].title, "Commented");  // the card's fields still apply
  EXPECT_EQ(tasks["open"].status, "scheduled");
}

TEST_F(TrelloSyncTest, ACardWhoseTaskWasDeletedHereIsNotImportedAgainUntilItLeavesTheBoard) {
  server.enqueue("DELETE", "/1/cards/made", LoopbackResponse::json(500, "{}"));
  CreatedRemoteItems(preferences.get(), "trello").add("made");
  const Task imported = linked("imported", "users-own", synced);
  const Task created = linked("created", "made", synced);
  runUntilComplete(service().pushDeletedTask(imported));
  runUntilComplete(service().pushDeletedTask(created));
  runUntilComplete(repository().remove(imported));
  runUntilComplete(repository().remove(created));
  const std::string both = R"([{"id":"users-own","name":"a","closed":false},{"id":"made","name":"b","closed":false}])";

  answerCards(both);
  EXPECT_EQ(pull(), PullOutcome::pulled());
  EXPECT_TRUE(stored().empty());

  answerCards(R"([{"id":"made","name":"b","closed":false}])");  // the user's card left the board
  EXPECT_EQ(pull(), PullOutcome::pulled());
  answerCards(both);  // and came back
  EXPECT_EQ(pull(), PullOutcome::pulled());

  EXPECT_EQ(importedFrom("users-own").size(), 1u);
  EXPECT_TRUE(importedFrom("made").empty());
  EXPECT_EQ(server.requests()[0].method, "DELETE");
}

TEST_F(TrelloSyncTest, AnUnreadableCardTimeRaisesAndTheTasksWrittenBeforeStay) {
  linked("first", "c1", synced);
  linked("second", "c2", synced);
  answerCards(R"([
      {"id":"c1","name":"Applied","start":"2025-06-03T13:00:00.000Z","due":"2025-06-03T14:00:00.000Z","closed":false},
      {"id":"c2","name":"Broken","start":"next tuesday","due":"2025-06-03T14:00:00.000Z","closed":false}])");

  EXPECT_THROW(pull(), std::runtime_error);

  EXPECT_EQ(stored()["first"].title, "Applied");
  EXPECT_EQ(stored()["second"].title, "second");
}

TEST_F(TrelloSyncTest, FailingRequestsNeverShowTheKeyOrTheTokenInALogLineOrAnError) {
  testing::LogCapture log;
  std::vector<std::string> errors;
  const Task task = linked("t", "c1", synced);
  server.enqueue("PUT", "/1/cards/c1", LoopbackResponse::json(500, "{}"));
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(task)).externalSyncedAt, synced);
  server.enqueue("GET", "/1/boards/b1/cards/all", LoopbackResponse::json(200, "<html>"));
  try {
    pull();
    ADD_FAILURE() << "an unreadable listing must raise";
  } catch (const std::exception& error) {
    errors.push_back(error.what());
  }
  server.enqueue("POST", "/1/cards", LoopbackResponse::json(200, "not json"));
  try {
    runUntilComplete(service().pushScheduledTask(store(Task{.id = "n", .userId = "ann", .title = "n",
                                                            .status = "scheduled", .scheduledStart = ten,
                                                            .scheduledEnd = noon})));
    ADD_FAILURE() << "an unreadable create reply must raise";
  } catch (const std::exception& error) {
    errors.push_back(error.what());
  }
  baseUrl = testing::closedPortUrl();
  _service.reset();
  EXPECT_EQ(pull(), PullOutcome::failed("no response"));
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(task)).externalSyncedAt, synced);

  EXPECT_FALSE(log.lines.empty());  // the HTTP client did report the failed connections
  for (const std::string& secret : {std::string("k-1"), std::string("tok-1")}) {
    EXPECT_TRUE(log.matching(secret).empty()) << secret;
    for (const std::string& error : errors) EXPECT_EQ(error.find(secret), std::string::npos) << error;
  }
}

// What the target dialog shows when the board listing cannot be had.
TEST_F(TrelloSyncTest, ATargetListingThatCannotBeHadIsTheImportFailureOfItsKind) {
  struct Case {
    const char* what;
    bool credentials;
    bool reachable;
    std::optional<LoopbackResponse> answer;
    const char* want;
  };
  const Case cases[] = {
      {"no token", false, true, std::nullopt, "TaskImportException(unauthorized): Trello is not connected"},
      {"no answer", true, false, std::nullopt, "TaskImportException(offline): Trello is unreachable"},
      {"refused", true, true, LoopbackResponse::json(401, "{}"), "TaskImportException(api): Trello API error 401"},
      {"server error", true, true, LoopbackResponse::json(503, "{}"), "TaskImportException(api): Trello API error 503"},
  };
  for (const Case& c : cases) {
    if (!c.credentials) secrets->values().erase(TrelloSyncService::kTokenKey);
    if (c.answer) server.enqueue("GET", "/1/members/me/boards", *c.answer);
    TrelloSyncService targets(dependencies(), secrets, c.reachable ? server.baseUrl() : testing::closedPortUrl());
    std::string got = "no failure";
    try {
      runUntilComplete(targets.fetchSyncTargets());
    } catch (const TaskImportException& e) {
      got = e.toString();
    }
    EXPECT_EQ(got, c.want) << c.what;
    secrets->values()[TrelloSyncService::kTokenKey] = "tok-1";
  }
  EXPECT_EQ(server.requests().size(), 2u);  // neither without a token nor to a closed port
}

TEST_F(TrelloSyncTest, ABoardListingThatIsNotAListIsADecodingError) {
  server.enqueue("GET", "/1/members/me/boards", LoopbackResponse::json(200, R"({"id":"b1"})"));
  EXPECT_THROW(runUntilComplete(service().fetchSyncTargets()), nlohmann::json::exception);
}

}  // namespace
}  // namespace tovra
