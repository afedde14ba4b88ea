// Google Calendar two-way sync against a stand-in Google (API and token endpoint) on virtual time in
// Europe/Berlin: the token upkeep around each request, the exact event writes, which account a task's
// event lives in, and what a pull of the change listing writes.
#include "app/services/integrations/google_calendar_sync_service.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/core/async/when_all.h"
#include "app/services/integrations/created_remote_items.h"
#include "app/services/integrations/deleted_remote_events.h"
#include "app/services/integrations/google_account_store.h"
#include "app/services/integrations/google_calendar_multi_account_service.h"
#include "tests/services/integrations/task_tracker_sync_fixture.h"
#include "tests/support/async_helpers.h"

namespace tovra {
namespace {

using models::Task;
using testing::ExpectedRequest;
using testing::expectRequest;

constexpr const char* kEvents = "/calendar/v3/calendars/primary/events";

std::string eventPath(const std::string& id) { return std::string(kEvents) + "/" + id; }

class GoogleCalendarSyncTest : public testing::TaskTrackerSyncTest {
 protected:
  GoogleCalendarSyncTest() {
    setNow(now);
    accountX = runUntilComplete(accounts.addAccount("tok-x", "x@example.com", 3600, std::string("refresh-x"))).id;
    accountY = runUntilComplete(accounts.addAccount("tok-y", "y@example.com", 3600, std::string("refresh-y"))).id;
    accounts.setPrimaryDualSyncAccount(accountY);
  }

  GoogleCalendarSyncService& service(std::optional<std::string> oauthHost = std::nullopt) {
    if (!_sync) {
      _google = std::make_unique<GoogleCalendarMultiAccountService>(
          accounts,
          GoogleOAuthClient{"client-id", "client-secret", server.baseUrl(), oauthHost.value_or(server.baseUrl())},
          GoogleCalendarMultiAccountService::Hosts{server.baseUrl()});
      _events = std::make_shared<GoogleCalendarEventRequests>(*_google, server.baseUrl());
      _sync = std::make_unique<GoogleCalendarSyncService>(dependencies(), _events, accounts);
    }
    return *_sync;
  }
  Task linked(const char* id, const char* eventId, const std::string& account, std::optional<DateTime> syncedAt,
              const char* status = "scheduled") {
    return store(Task{.id = id, .userId = "ann", .title = id, .status = status, .scheduledStart = ten,
                      .scheduledEnd = noon, .externalProvider = "google_calendar", .externalEventId = eventId,
                      .externalAccountId = account, .externalSyncedAt = syncedAt});
  }
  Task unlinked(const char* id = "t") {
    return store(Task{.id = id, .userId = "ann", .title = "Write", .status = "scheduled", .scheduledStart = ten,
                      .scheduledEnd = noon});
  }
  void answerPatch(const std::string& eventId, int status = 200) {
    server.on("PATCH", eventPath(eventId),
              [status](const LoopbackRequest&) { return LoopbackResponse::json(status, "{}"); });
  }
  void answerListing(const std::string& body) {
    server.enqueue("GET", kEvents, LoopbackResponse::json(200, body));
  }
  PullOutcome pull() { return runUntilComplete(service().pullRemoteChanges()); }
  std::vector<Task> tasksLinkedTo(const std::string& eventId) {
    std::vector<Task> out;
    for (auto& [id, task] : stored())
      if (task.externalEventId == eventId) out.push_back(task);
    return out;
  }

  testing::ScopedTimeZone zone{"Europe/Berlin"};
  const DateTime now = DateTime::local(2025, 6, 1, 9, 0);
  const DateTime ten = DateTime::local(2025, 6, 2, 10, 0);
  const DateTime noon = DateTime::local(2025, 6, 2, 12, 0);
  const DateTime synced = DateTime::local(2025, 5, 30, 8, 0);
  GoogleAccountStore accounts{*preferences, secrets};
  std::string accountX;
  std::string accountY;
  std::unique_ptr<GoogleCalendarMultiAccountService> _google;
  std::shared_ptr<GoogleCalendarEventRequests> _events;
  std::unique_ptr<GoogleCalendarSyncService> _sync;
};

TEST_F(GoogleCalendarSyncTest, AnExpiredTokenIsRefreshedFirstAndAMillisecondBeforeTheStoredOneIsUsed) {
  struct Case {
    const char* name;
    Duration beforeExpiry;
    const char* bearer;
  };
  for (const Case& c : {Case{"at the expiry", Duration(0), "Bearer fresh"},
                        Case{"1 ms before", std::chrono::milliseconds(1), "Bearer tok-x"}}) {
    server.clearRequests();
    runUntilComplete(accounts.saveTokens(accountX, "tok-x", 3600, std::nullopt));
    setNow(now + std::chrono::hours(1) - c.beforeExpiry);
    server.enqueue("POST", "/token", LoopbackResponse::json(200, R"({"access_token":"fresh","expires_in":60})"));
    answerPatch("ev1");
    const Task pushed = runUntilComplete(service().pushScheduledTask(linked("t", "ev1", accountX, synced)));
    const auto patches = server.requestsTo("PATCH", eventPath("ev1"));
    ASSERT_EQ(patches.size(), 1u) << c.name;
    EXPECT_EQ(patches[0].header("Authorization"), c.bearer) << c.name;
    EXPECT_EQ(pushed.externalSyncedAt, DateTime::now()) << c.name;
  }
}

TEST_F(GoogleCalendarSyncTest, ATokenWithoutAStoredExpirySendsNothing) {
  preferences->remove("google_calendar_expires_at_" + accountX);
  const Task task = linked("t", "ev1", accountX, synced);
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(task)).externalSyncedAt, synced);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(GoogleCalendarSyncTest, A401IsRefreshedAndRetriedOnceOnly) {
  server.enqueue("PATCH", eventPath("ev1"), LoopbackResponse::json(401, "{}"));
  server.enqueue("PATCH", eventPath("ev1"), LoopbackResponse::json(401, "{}"));
  server.enqueue("POST", "/token", LoopbackResponse::json(200, R"({"access_token":"fresh"})"));
  const Task task = linked("t", "ev1", accountX, synced);
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(task)).externalSyncedAt, synced);
  ASSERT_EQ(server.requests().size(), 3u);
  EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer tok-x");
  EXPECT_EQ(server.requests()[1].path, "/token");
  EXPECT_EQ(server.requests()[2].header("Authorization"), "Bearer fresh");
}

// The account removed while the token endpoint answers: its tokens must not land as orphan secrets.
TEST_F(GoogleCalendarSyncTest, ARefreshAnsweredAfterTheAccountWentStoresNothing) {
  service();
  server.on("POST", "/token", [this](const LoopbackRequest&) {
    // The account's secrets go while the answer is on its way.
    std::erase_if(secrets->values(), [&](const auto& entry) { return entry.first.find(accountX) != std::string::npos; });
    return LoopbackResponse::json(200, R"({"access_token":"fresh","refresh_token":"refresh-new","expires_in":3600})");
  });
  const TokenRefreshOutcome outcome = runUntilComplete(_google->refreshAccessToken(accountX));
  testing::settle();
  EXPECT_EQ(outcome.kind, TokenRefreshOutcome::Kind::missing);
  for (const auto& [key, value] : secrets->values()) {
    EXPECT_EQ(key.find(accountX), std::string::npos) << key;
    EXPECT_NE(value, "fresh") << key;
    EXPECT_NE(value, "refresh-new") << key;
  }
}

TEST_F(GoogleCalendarSyncTest, ANewTaskGoesToTheTwoWayAccountWithItsIdAndALinkedOneStaysWithItsAccount) {
  server.enqueue("POST", kEvents, LoopbackResponse::json(200, R"({"id":"new1"})"));
  answerPatch("old1");
  const Task created = runUntilComplete(service().pushScheduledTask(unlinked()));
  const Task updated = runUntilComplete(service().pushScheduledTask(linked("x", "old1", accountX, synced)));

  ASSERT_EQ(server.requests().size(), 2u);
  expectRequest(server.requests()[0],
                ExpectedRequest{"POST", kEvents, "", "Bearer tok-y", "application/json", std::nullopt,
                                R"({"summary":"Write","start":{"dateTime":"2025-06-02T08:00:00.000Z"},)"
                                R"("end":{"dateTime":"2025-06-02T10:00:00.000Z"},)"
                                R"("extendedProperties":{"private":{"tovraTaskId":"t"}}})"});
  expectRequest(server.requests()[1],
                ExpectedRequest{"PATCH", eventPath("old1"), "", "Bearer tok-x", "application/json", std::nullopt,
                                R"({"summary":"x","start":{"dateTime":"2025-06-02T08:00:00.000Z"},)"
                                R"("end":{"dateTime":"2025-06-02T10:00:00.000Z"}})"});
  EXPECT_EQ(created.externalAccountId, accountY);
  EXPECT_EQ(created.externalEventId, "new1");
  EXPECT_EQ(created.externalProvider, "google_calendar");
  EXPECT_EQ(created.externalSyncedAt, now);
  EXPECT_EQ(stored().at("t").externalEventId, "new1");
  EXPECT_EQ(updated.externalAccountId, accountX);
  EXPECT_EQ(updated.externalSyncedAt, now);
}

TEST_F(GoogleCalendarSyncTest, WithoutATwoWayAccountATaskStaysUnlinkedAndNothingIsPulled) {
  accounts.clearPrimaryDualSyncAccount();
  const Task task = unlinked();
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(task)).externalProvider, std::nullopt);
  EXPECT_EQ(pull(), PullOutcome::skipped("no target"));
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(GoogleCalendarSyncTest, AnEventIdReachesThePathPercentEncoded) {
  answerPatch("a/b c");
  runUntilComplete(service().pushScheduledTask(linked("t", "a/b c", accountX, synced)));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].path, eventPath("a/b c"));  // one segment: decoded back whole
}

TEST_F(GoogleCalendarSyncTest, UnschedulingTreatsAGoneEventAsDeletedAndClearsAllFourLinkFields) {
  for (const int status : {204, 404, 410}) {
    CreatedRemoteItems(preferences.get(), "google_calendar").add("ev1");  // an event made here
    server.enqueue("DELETE", eventPath("ev1"), LoopbackResponse::json(status, "{}"));
    Task task = linked("t", "ev1", accountX, synced, "backlog");
    task.scheduledStart.reset();
    task.scheduledEnd.reset();
    const Task out = runUntilComplete(service().pushUnscheduledTask(task, std::nullopt));
    EXPECT_EQ(out.externalProvider, std::nullopt) << status;
    EXPECT_EQ(out.externalEventId, std::nullopt) << status;
    EXPECT_EQ(out.externalAccountId, std::nullopt) << status;
    EXPECT_EQ(out.externalSyncedAt, std::nullopt) << status;
    EXPECT_EQ(stored().at("t").externalAccountId, std::nullopt) << status;
  }
}

// Every timed event becomes a task, so unscheduling one must not delete the user's own meeting.
TEST_F(GoogleCalendarSyncTest, UnschedulingAnEventThisAppDidNotCreateSendsNoDeleteAndKeepsItFromComingBack) {
  Task task = linked("t", "meeting", accountY, synced, "backlog");
  task.scheduledStart.reset();
  task.scheduledEnd.reset();
  const Task out = runUntilComplete(service().pushUnscheduledTask(task, std::nullopt));
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(out.externalEventId, std::nullopt);
  EXPECT_EQ(out.externalAccountId, std::nullopt);
  EXPECT_EQ(stored().at("t").externalProvider, std::nullopt);

  answerListing(R"({"items":[{"id":"meeting","summary":"Standup","start":{"dateTime":"2025-06-02T10:00:00+02:00"},)"
                R"("end":{"dateTime":"2025-06-02T11:00:00+02:00"}}],"nextSyncToken":"s1"})");
  EXPECT_EQ(pull(), PullOutcome::pulled());
  EXPECT_TRUE(tasksLinkedTo("meeting").empty());
}

TEST_F(GoogleCalendarSyncTest, ARefreshThatGetsNoAnswerLeavesTheTaskAsItWasAndThrowsNothing) {
  setNow(now + std::chrono::hours(2));  // expired
  service(testing::closedPortUrl());
  CreatedRemoteItems(preferences.get(), "google_calendar").add("ev1");
  const Task task = linked("t", "ev1", accountX, synced);
  const Task unscheduled = runUntilComplete(service().pushUnscheduledTask(task, std::nullopt));
  const Task pushed = runUntilComplete(service().pushScheduledTask(task));
  runUntilComplete(service().pushDeletedTask(task));
  EXPECT_EQ(unscheduled.externalEventId, "ev1");
  EXPECT_EQ(pushed.externalSyncedAt, synced);
  EXPECT_EQ(pull(), PullOutcome::failed("listing failed"));
  EXPECT_EQ(stored().at("t").externalEventId, "ev1");
  EXPECT_TRUE(DeletedRemoteEvents(preferences.get(), "google_calendar", "x@example.com").contains("ev1"));
}

TEST_F(GoogleCalendarSyncTest, ADeletedTasksEventIsDeletedOnlyWhenCreatedHereAndNeverComesBackAsATask) {
  server.enqueue("DELETE", eventPath("mine"), LoopbackResponse::json(204, ""));
  CreatedRemoteItems(preferences.get(), "google_calendar").add("mine");
  runUntilComplete(service().pushDeletedTask(linked("a", "mine", accountY, synced)));
  runUntilComplete(service().pushDeletedTask(linked("b", "theirs", accountY, synced)));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "DELETE");
  EXPECT_EQ(server.requests()[0].path, eventPath("mine"));
  runUntilComplete(repository().remove(stored().at("b")));

  answerListing(R"({"items":[{"id":"theirs","summary":"Kept","start":{"dateTime":"2025-06-02T10:00:00+02:00"},)"
                R"("end":{"dateTime":"2025-06-02T11:00:00+02:00"}}],"nextSyncToken":"s1"})");
  answerListing(R"({"items":[{"id":"theirs","status":"cancelled"}],"nextSyncToken":"s2"})");
  EXPECT_EQ(pull(), PullOutcome::pulled());
  EXPECT_TRUE(tasksLinkedTo("theirs").empty());
  EXPECT_EQ(pull(), PullOutcome::pulled());
  EXPECT_FALSE(DeletedRemoteEvents(preferences.get(), "google_calendar", "y@example.com").contains("theirs"));
}

TEST_F(GoogleCalendarSyncTest, WithASyncTokenTheListingAsksForNothingElseAndTheNewTokenIsKept) {
  accounts.saveSyncToken(accountY, "s0");
  server.enqueue("GET", kEvents, LoopbackResponse::json(200, R"({"items":[],"nextPageToken":"p2"})"));
  answerListing(R"({"nextSyncToken":"s1"})");
  EXPECT_EQ(pull(), PullOutcome::pulled());
  ASSERT_EQ(server.requests().size(), 2u);
  expectRequest(server.requests()[0], ExpectedRequest{"GET", kEvents, "syncToken=s0&maxResults=250", "Bearer tok-y",
                                                      std::nullopt, std::nullopt, ""});
  EXPECT_EQ(server.requests()[1].rawQuery, "syncToken=s0&maxResults=250&pageToken=p2");
  EXPECT_EQ(accounts.syncToken(accountY), "s1");
}

TEST_F(GoogleCalendarSyncTest, ARefusedTokenOnPage3DropsItAndListsOnceFromAMonthBack) {
  struct Case {
    const char* name;
    int secondListingStatus;
    std::optional<std::string> tokenAfter;
    PullOutcome outcome;
  };
  for (const Case& c : {Case{"fresh listing succeeds", 200, "fresh", PullOutcome::pulled()},
                        Case{"second 410 stops", 410, std::nullopt, PullOutcome::failed("sync token refused")}}) {
    server.clearRequests();
    accounts.saveSyncToken(accountY, "old");
    const std::string event =
        R"({"id":"e1","summary":"Seen","start":{"dateTime":"2025-06-02T10:00:00+02:00"},)"
        R"("end":{"dateTime":"2025-06-02T11:00:00+02:00"}})";
    server.enqueue("GET", kEvents, LoopbackResponse::json(200, "{\"items\":[" + event + "],\"nextPageToken\":\"p2\"}"));
    server.enqueue("GET", kEvents, LoopbackResponse::json(200, R"({"nextPageToken":"p3"})"));
    server.enqueue("GET", kEvents, LoopbackResponse::json(410, "{}"));
    server.enqueue("GET", kEvents,
                   LoopbackResponse::json(c.secondListingStatus, c.secondListingStatus == 200
                                                                     ? R"({"nextSyncToken":"fresh"})"
                                                                     : "{}"));
    EXPECT_EQ(pull(), c.outcome) << c.name;
    ASSERT_EQ(server.requests().size(), 4u) << c.name;
    EXPECT_EQ(server.requests()[3].rawQuery, "singleEvents=true&timeMin=2025-05-02T07%3A00%3A00.000Z&maxResults=250")
        << c.name;
    EXPECT_EQ(accounts.syncToken(accountY), c.tokenAfter) << c.name;
    EXPECT_TRUE(tasksLinkedTo("e1").empty()) << c.name;  // the refused listing's pages were dropped
  }
}

TEST_F(GoogleCalendarSyncTest, AFailedPageWritesNothingAndKeepsTheSyncToken) {
  accounts.saveSyncToken(accountY, "s0");
  linked("t", "e1", accountY, synced);
  server.enqueue("GET", kEvents, LoopbackResponse::json(200, R"({"items":[{"id":"e1","status":"cancelled"}],)"
                                                             R"("nextPageToken":"p2"})"));
  server.enqueue("GET", kEvents, LoopbackResponse::json(200, R"({"nextPageToken":"p3"})"));
  server.enqueue("GET", kEvents, LoopbackResponse::json(500, "{}"));
  EXPECT_EQ(pull(), PullOutcome::failed("listing failed"));
  EXPECT_EQ(stored().at("t").externalEventId, "e1");
  EXPECT_EQ(accounts.syncToken(accountY), "s0");
}

TEST_F(GoogleCalendarSyncTest, APullAppliesEachKindOfEventAsItsRuleSays) {
  // now is 2025-06-01 09:00 in Berlin; the linked tasks were synced at `synced` (2025-05-30 08:00 local).
  linked("moved", "e-moved", accountY, synced, "completed");
  linked("same", "e-same", accountY, synced);
  linked("later", "e-later", accountY, synced);
  linked("gone", "e-gone", accountY, synced);
  linked("allday", "e-allday", accountY, synced);
  store(Task{.id = "named", .userId = "ann", .title = "Mine", .status = "backlog"});
  answerListing(R"({"items":[
    {"id":"e-moved","summary":"Moved","updated":"2025-05-31T00:00:00Z",
     "start":{"dateTime":"2025-06-03T09:30:00+02:00"},"end":{"dateTime":"2025-06-03T10:15:00+02:00"}},
    {"id":"e-same","summary":"Same","updated":"2025-05-30T06:00:00.000Z",
     "start":{"dateTime":"2025-06-03T09:30:00+02:00"},"end":{"dateTime":"2025-06-03T10:15:00+02:00"}},
    {"id":"e-later","summary":"Later","updated":"2025-05-30T06:00:00.001Z",
     "start":{"dateTime":"2025-06-03T09:30:00+02:00"},"end":{"dateTime":"2025-06-03T10:15:00+02:00"}},
    {"id":"e-gone","status":"cancelled"},
    {"id":"e-unknown-cancelled","status":"cancelled"},
    {"id":"e-allday","summary":"All day","start":{"date":"2025-06-03"},"end":{"date":"2025-06-04"}},
    {"id":"e-new-allday","summary":"Holiday","start":{"date":"2025-06-03"},"end":{"date":"2025-06-04"}},
    {"id":"e-untitled","start":{"dateTime":"2025-06-01T07:00:00Z"},"end":{"dateTime":"2025-06-01T08:00:00Z"}},
    {"id":"e-yesterday","summary":"Old","start":{"dateTime":"2025-05-31T22:00:00+02:00"},
     "end":{"dateTime":"2025-05-31T23:59:00+02:00"}},
    {"id":"e-adopt","summary":"Other title","extendedProperties":{"private":{"tovraTaskId":"named"}},
     "start":{"dateTime":"2025-06-05T10:00:00+02:00"},"end":{"dateTime":"2025-06-05T11:00:00+02:00"}}
  ],"nextSyncToken":"s1"})");
  EXPECT_EQ(pull(), PullOutcome::pulled());
  EXPECT_EQ(server.requests()[0].rawQuery, "singleEvents=true&timeMin=2025-05-02T07%3A00%3A00.000Z&maxResults=250");

  auto tasks = stored();
  const Task& moved = tasks.at("moved");
  EXPECT_EQ(moved.status, "completed");  // an edited event never reopens a task completed here
  EXPECT_EQ(moved.title, "Moved");
  EXPECT_EQ(moved.scheduledStart, DateTime::local(2025, 6, 3, 9, 30));
  EXPECT_EQ(moved.scheduledEnd, DateTime::local(2025, 6, 3, 10, 15));
  EXPECT_EQ(moved.externalSyncedAt, now);
  EXPECT_EQ(tasks.at("same").title, "same");  // "updated" equal to the sync time: skipped
  EXPECT_EQ(tasks.at("same").externalSyncedAt, synced);
  EXPECT_EQ(tasks.at("later").title, "Later");  // one millisecond later: applied
  EXPECT_EQ(tasks.at("gone").status, "backlog");
  EXPECT_EQ(tasks.at("gone").scheduledStart, std::nullopt);
  EXPECT_EQ(tasks.at("gone").externalProvider, std::nullopt);
  EXPECT_EQ(tasks.at("gone").externalAccountId, std::nullopt);
  EXPECT_EQ(tasks.at("allday").title, "allday");
  EXPECT_EQ(tasks.at("allday").scheduledStart, ten);
  EXPECT_EQ(tasks.at("named").externalEventId, "e-adopt");  // adopted, not taken from the event
  EXPECT_EQ(tasks.at("named").title, "Mine");
  EXPECT_EQ(tasks.at("named").externalAccountId, accountY);
  EXPECT_EQ(tasksLinkedTo("e-adopt").size(), 1u);
  EXPECT_TRUE(tasksLinkedTo("e-unknown-cancelled").empty());
  EXPECT_TRUE(tasksLinkedTo("e-new-allday").empty());
  EXPECT_TRUE(tasksLinkedTo("e-yesterday").empty());  // ended before today's midnight
  const std::vector<Task> untitled = tasksLinkedTo("e-untitled");
  ASSERT_EQ(untitled.size(), 1u);
  EXPECT_EQ(untitled[0].title, "");
  EXPECT_EQ(untitled[0].status, "scheduled");
  EXPECT_EQ(untitled[0].userId, "ann");
  EXPECT_EQ(untitled[0].scheduledStart, DateTime::local(2025, 6, 1, 9, 0));
  EXPECT_EQ(untitled[0].externalAccountId, accountY);
  EXPECT_EQ(untitled[0].createdAt, now);
  EXPECT_EQ(accounts.syncToken(accountY), "s1");
}

// A meeting done yesterday and cancelled today was still done: only an open task goes back to the backlog.
TEST_F(GoogleCalendarSyncTest, ACancelledEventUnlinksItsTaskAndACompletedOneStaysCompletedWhereItWasDone) {
  const struct {
    const char* status;
    const char* wantStatus;
    std::optional<DateTime> wantStart;
  } cases[] = {
      {"scheduled", "backlog", std::nullopt},
      {"completed", "completed", DateTime::local(2025, 6, 2, 10, 0)},
  };
  for (const auto& c : cases) {
    Task task = linked("t", "e1", accountY, synced, c.status);
    if (std::string(c.status) == "completed") task.completedAt = synced;
    store(task);
    answerListing(R"({"items":[{"id":"e1","status":"cancelled"}],"nextSyncToken":"s1"})");
    EXPECT_EQ(pull(), PullOutcome::pulled()) << c.status;
    const Task after = stored().at("t");
    EXPECT_EQ(after.status, c.wantStatus) << c.status;
    EXPECT_EQ(after.scheduledStart, c.wantStart) << c.status;
    EXPECT_EQ(after.completedAt, task.completedAt) << c.status;
    EXPECT_EQ(after.externalProvider, std::nullopt) << c.status;
    EXPECT_EQ(after.externalEventId, std::nullopt) << c.status;
    EXPECT_EQ(after.externalAccountId, std::nullopt) << c.status;
  }
}

// A create that timed out after Google made the event: the pull adopts it by the task id it carries, and
// it is this app's event like any other, so unscheduling or deleting the task removes it.
TEST_F(GoogleCalendarSyncTest, AnEventAdoptedByItsTaskIdIsRemovedLikeAnyEventThisAppMade) {
  const struct {
    const char* what;
    bool deleteTask;
  } cases[] = {{"unscheduled", false}, {"deleted", true}};
  for (const auto& c : cases) {
    server.clearRequests();
    accounts.clearSyncToken(accountY);
    unlinked("t");
    answerListing(R"({"items":[{"id":"e-made","summary":"Write","extendedProperties":{"private":{"tovraTaskId":"t"}},)"
                  R"("start":{"dateTime":"2025-06-02T10:00:00+02:00"},"end":{"dateTime":"2025-06-02T12:00:00+02:00"}}],)"
                  R"("nextSyncToken":"s1"})");
    EXPECT_EQ(pull(), PullOutcome::pulled()) << c.what;
    ASSERT_EQ(stored().at("t").externalEventId, "e-made") << c.what;
    server.enqueue("DELETE", eventPath("e-made"), LoopbackResponse::json(204, ""));
    Task adopted = stored().at("t");
    if (c.deleteTask) {
      runUntilComplete(service().pushDeletedTask(adopted));
    } else {
      adopted.status = "backlog";
      adopted.scheduledStart.reset();
      adopted.scheduledEnd.reset();
      runUntilComplete(service().pushUnscheduledTask(adopted, std::nullopt));
    }
    EXPECT_EQ(server.requestsTo("DELETE", eventPath("e-made")).size(), 1u) << c.what;
    EXPECT_FALSE(DeletedRemoteEvents(preferences.get(), "google_calendar", "y@example.com").contains("e-made")) << c.what;
  }
}

// The events kept from coming back are filed per account and forgotten once no pull could bring them
// back: their event ended more than the pull window ago, or a listing from a lower bound on no longer
// holds them. A disconnect forgets nothing. Ids kept by older builds for every account are not lost.
TEST_F(GoogleCalendarSyncTest, KeptEventsArePerAccountAndForgottenOnceNoPullCanBringThemBack) {
  const DateTime tomorrow = DateTime::local(2025, 6, 2, 11, 0);
  auto unscheduleIn = [&](const std::string& account, const char* eventId, DateTime end) {
    Task task = linked(eventId, eventId, account, synced, "backlog");
    task.scheduledStart.reset();
    task.scheduledEnd.reset();
    runUntilComplete(service().pushUnscheduledTask(task, end));
  };
  auto listingOf = [](const char* eventId) {
    return std::string(R"({"items":[{"id":")") + eventId +
           R"(","summary":"Standup","start":{"dateTime":"2025-06-02T10:00:00+02:00"},)"
           R"("end":{"dateTime":"2025-06-02T11:00:00+02:00"}}],"nextSyncToken":"s1"})";
  };
  const std::string nothingChanged = R"({"items":[],"nextSyncToken":"s1"})";
  const struct {
    const char* what;
    const char* eventId;
    std::function<void()> before;
    std::optional<std::string> syncToken;  // none: a full listing from a month back
    std::string listing;
    bool wantTask;
    bool wantKept;
  } cases[] = {
      {"kept in its own account", "m-y", [&] { unscheduleIn(accountY, "m-y", tomorrow); }, "s0", listingOf("m-y"),
       false, true},
      {"kept in another account than the one pulled", "m-x", [&] { unscheduleIn(accountX, "m-x", tomorrow); }, "s0",
       listingOf("m-x"), true, true},  // still kept for its own account
      {"its event ended more than the pull window ago", "m-old",
       [&] { unscheduleIn(accountY, "m-old", now - std::chrono::hours(24 * 31)); }, "s0", nothingChanged, false, false},
      {"its event ended within the pull window", "m-recent",
       [&] { unscheduleIn(accountY, "m-recent", now - std::chrono::hours(24 * 29)); }, "s0", nothingChanged, false, true},
      {"a listing from a month back no longer holds it", "m-gone", [&] { unscheduleIn(accountY, "m-gone", tomorrow); },
       std::nullopt, nothingChanged, false, false},
      {"a change listing does not hold it: nothing is known", "m-quiet",
       [&] { unscheduleIn(accountY, "m-quiet", tomorrow); }, "s0", nothingChanged, false, true},
      {"its account was disconnected", "m-x2",
       [&] {
         unscheduleIn(accountX, "m-x2", tomorrow);
         runUntilComplete(accounts.removeAccount(accountX));
       },
       "s0", nothingChanged, false, true},
      {"kept by an older build for every account", "m-legacy",
       [&] { preferences->setStringList("google_calendar_deleted_event_ids", {"m-legacy"}); }, "s0",
       listingOf("m-legacy"), false, true},
  };
  // Whether any stored preference still holds the id.
  auto kept = [&](const std::string& eventId) {
    for (const std::string& key : preferences->keys())
      for (const std::string& value : preferences->getStringList(key).value_or(std::vector<std::string>{}))
        if (value == eventId || value.ends_with(" " + eventId)) return true;
    return false;
  };
  for (const auto& c : cases) {
    c.before();
    if (c.syncToken)
      accounts.saveSyncToken(accountY, *c.syncToken);
    else
      accounts.clearSyncToken(accountY);
    answerListing(c.listing);
    EXPECT_EQ(pull(), PullOutcome::pulled()) << c.what;
    EXPECT_EQ(tasksLinkedTo(c.eventId).size(), c.wantTask ? 1u : 0u) << c.what;
    EXPECT_EQ(kept(c.eventId), c.wantKept) << c.what;
  }
}

// An account's id is made afresh at every connect: what keeps a meeting from coming back must outlive it,
// and what no longer names a listed account must keep every account's meeting away until it ages out.
TEST_F(GoogleCalendarSyncTest, AMeetingKeptFromComingBackStaysAwayAfterTheAccountIsConnectedAgain) {
  const DateTime tomorrowEnd = DateTime::local(2025, 6, 2, 11, 0);
  const DateTime longAgo = now - std::chrono::hours(24 * 31);
  enum class KeptBy { unschedulingHere, olderSharedList, itsAccountIdEarlier, aGoneAccountIdEarlier };
  const struct {
    const char* what;
    const char* eventId;
    KeptBy keptBy;
    DateTime end;
    std::optional<std::string> reconnectAs;  // the address the account is added again with
    bool anotherAccountPulls;
    bool wantKept;
  } cases[] = {
      {"re-added under a new id", "m-readded", KeptBy::unschedulingHere, tomorrowEnd, "m-readded@example.com",
       false, true},
      {"re-added with its address in other case and blanks", "m-case", KeptBy::unschedulingHere, tomorrowEnd,
       " M-Case@Example.COM ", false, true},
      {"its meeting ended more than 30 days ago", "m-ended", KeptBy::unschedulingHere, longAgo,
       "m-ended@example.com", false, false},
      {"an older shared-list entry, another account pulls", "m-shared", KeptBy::olderSharedList, tomorrowEnd,
       std::nullopt, true, true},
      {"filed under its account id by an earlier build, re-added", "m-byid", KeptBy::itsAccountIdEarlier,
       tomorrowEnd, "m-byid@example.com", false, true},
      {"filed under a gone account's id by an earlier build, another account pulls", "m-gone",
       KeptBy::aGoneAccountIdEarlier, tomorrowEnd, std::nullopt, true, true},
  };
  auto keptAnywhere = [&](const std::string& eventId) {
    for (const std::string& key : preferences->keys())
      for (const std::string& value : preferences->getStringList(key).value_or(std::vector<std::string>{}))
        if (value == eventId || value.ends_with(" " + eventId)) return true;
    return false;
  };
  auto pullAfresh = [&](const std::string& account, const std::string& listing) {
    accounts.setPrimaryDualSyncAccount(account);
    accounts.clearSyncToken(account);  // an account added again has none
    answerListing(listing);
    return pull();
  };
  for (const auto& c : cases) {
    const std::string id = c.eventId;
    const std::string keptLine = c.end.toUtc().toIso8601String() + " " + id;
    std::string account = runUntilComplete(accounts.addAccount("tok", id + "@example.com", 3600, std::string("r"))).id;
    switch (c.keptBy) {
      case KeptBy::unschedulingHere: {
        Task task = linked(c.eventId, c.eventId, account, synced, "backlog");
        task.scheduledStart.reset();
        task.scheduledEnd.reset();
        runUntilComplete(service().pushUnscheduledTask(task, c.end));
        break;
      }
      case KeptBy::olderSharedList:
        preferences->setStringList("google_calendar_deleted_event_ids", {id});
        break;
      case KeptBy::itsAccountIdEarlier:
        preferences->setStringList("google_calendar_kept_events_" + account, {keptLine});
        break;
      case KeptBy::aGoneAccountIdEarlier:
        preferences->setStringList("google_calendar_kept_events_3f0c9a52-0000-4000-8000-000000000000", {keptLine});
        break;
    }
    GoogleAccountStore restarted(*preferences, secrets);  // the app started again
    // Its own account is pulled once while nothing changed.
    accounts.setPrimaryDualSyncAccount(account);
    accounts.saveSyncToken(account, "s0");
    answerListing(R"({"items":[],"nextSyncToken":"s1"})");
    ASSERT_EQ(pull(), PullOutcome::pulled()) << c.what;

    if (c.reconnectAs) {
      runUntilComplete(accounts.removeAccount(account));
      account = runUntilComplete(accounts.addAccount("tok", *c.reconnectAs, 3600, std::string("r"))).id;
    }
    if (c.anotherAccountPulls)
      account = runUntilComplete(accounts.addAccount("tok", "other-" + id + "@example.com", 3600, std::string("r"))).id;
    // A listing from a month back holds every meeting that has not ended before it.
    const std::string listing =
        c.end < now - DeletedRemoteEvents::kPullWindowBack
            ? std::string(R"({"items":[],"nextSyncToken":"s2"})")
            : R"({"items":[{"id":")" + id + R"(","summary":"Standup","start":{"dateTime":"2025-06-02T10:00:00+02:00"},)"
                  R"("end":{"dateTime":"2025-06-02T11:00:00+02:00"}}],"nextSyncToken":"s2"})";
    EXPECT_EQ(pullAfresh(account, listing), PullOutcome::pulled()) << c.what;
    EXPECT_TRUE(tasksLinkedTo(id).empty()) << c.what;
    EXPECT_EQ(keptAnywhere(id), c.wantKept) << c.what;
  }
}

TEST_F(GoogleCalendarSyncTest, TwoOverlappingPullsMakeOneTaskOfANewEvent) {
  const std::string listing =
      R"({"items":[{"id":"e1","summary":"New","start":{"dateTime":"2025-06-02T10:00:00+02:00"},)"
      R"("end":{"dateTime":"2025-06-02T11:00:00+02:00"}}]})";
  server.on("GET", kEvents, [listing](const LoopbackRequest&) { return LoopbackResponse::json(200, listing); });
  std::vector<tovra::Task<PullOutcome>> pulls;
  for (int i = 0; i < 2; ++i) pulls.push_back(service().pullRemoteChanges());
  EXPECT_EQ(runUntilComplete(whenAll(std::move(pulls))), std::vector<PullOutcome>(2, PullOutcome::pulled()));
  EXPECT_EQ(tasksLinkedTo("e1").size(), 1u);
}

}  // namespace
}  // namespace tovra
