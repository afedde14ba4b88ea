// Outlook two-way sync against a stand-in Graph and token endpoint on virtual time in Europe/Berlin: the
// exact event writes in UTC, what the two-way switch allows, and what a delta pull writes and keeps.
#include "app/services/integrations/outlook_calendar_sync_service.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/services/integrations/created_remote_items.h"
#include "app/services/integrations/outlook_calendar_service.h"
#include "tests/services/integrations/task_tracker_sync_fixture.h"

namespace tovra {
namespace {

using models::Task;
using testing::ExpectedRequest;
using testing::expectRequest;

constexpr const char* kDelta = "/v1.0/me/calendarView/delta";

class OutlookCalendarSyncTest : public testing::TaskTrackerSyncTest {
 protected:
  OutlookCalendarSyncTest() {
    setNow(now);
    secrets->values()["outlook_access_token"] = "tok";
    secrets->values()["outlook_refresh_token"] = "refresh";
    preferences->setInt("outlook_expires_at", (now + std::chrono::hours(1)).millisecondsSinceEpoch());
    preferences->setBool(OutlookCalendarSyncService::kEnabledKey, true);
  }

  OutlookCalendarSyncService& service() {
    if (!_sync) {
      _outlook = std::make_unique<OutlookCalendarService>(*preferences, secrets, "client-id",
                                                          MicrosoftHosts{loginHost, server.baseUrl()});
      _sync = std::make_unique<OutlookCalendarSyncService>(dependencies(),
                                                           std::make_shared<OutlookEventRequests>(_outlook->graph()));
    }
    return *_sync;
  }
  Task linked(const char* id, const char* eventId, std::optional<DateTime> syncedAt) {
    return store(Task{.id = id, .userId = "ann", .title = id, .status = "scheduled", .scheduledStart = ten,
                      .scheduledEnd = noon, .externalProvider = "outlook_calendar", .externalEventId = eventId,
                      .externalSyncedAt = syncedAt});
  }
  Task unlinked() {
    return store(Task{.id = "t", .userId = "ann", .title = "Write", .status = "scheduled",
                      .scheduledStart = DateTime::local(2025, 6, 2, 9, 30),
                      .scheduledEnd = DateTime::local(2025, 6, 2, 10, 15)});
  }
  std::string deltaUrl(const char* token) const { return server.baseUrl() + kDelta + "?$deltatoken=" + token; }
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
  std::string loginHost = server.baseUrl();
  std::unique_ptr<OutlookCalendarService> _outlook;
  std::unique_ptr<OutlookCalendarSyncService> _sync;
};

TEST_F(OutlookCalendarSyncTest, AnEventIsWrittenInUtcWithoutZAndReadBackAtTheSameLocalTimes) {
  server.enqueue("POST", "/v1.0/me/events", LoopbackResponse::json(201, R"({"id":"ev1"})"));
  const Task created = runUntilComplete(service().pushScheduledTask(unlinked()));
  ASSERT_EQ(server.requests().size(), 1u);
  expectRequest(server.requests()[0],
                ExpectedRequest{"POST", "/v1.0/me/events", "", "Bearer tok", "application/json", std::nullopt,
                                R"({"subject":"Write","start":{"dateTime":"2025-06-02T07:30:00.000","timeZone":"UTC"},)"
                                R"("end":{"dateTime":"2025-06-02T08:15:00.000","timeZone":"UTC"}})"});
  EXPECT_EQ(server.requests()[0].header("Prefer"), "outlook.timezone=\"UTC\"");
  EXPECT_EQ(created.externalEventId, "ev1");
  EXPECT_EQ(created.externalSyncedAt, now);

  setNow(now + std::chrono::minutes(5));
  const std::string readBack =
      R"({"value":[{"id":"ev1","subject":"Write",)"
      R"("start":{"dateTime":"2025-06-02T07:30:00.0000000","timeZone":"UTC"},)"
      R"("end":{"dateTime":"2025-06-02T08:15:00.0000000","timeZone":"UTC"}}]})";
  server.enqueue("GET", kDelta, LoopbackResponse::json(200, readBack));
  EXPECT_EQ(pull(), PullOutcome::pulled());
  const Task back = stored().at("t");
  EXPECT_EQ(back.scheduledStart, DateTime::local(2025, 6, 2, 9, 30));
  EXPECT_EQ(back.scheduledEnd, DateTime::local(2025, 6, 2, 10, 15));
  EXPECT_EQ(server.requests()[1].rawQuery,
            "startDateTime=2025-05-02T07%3A05%3A00.000Z&endDateTime=2026-06-01T07%3A05%3A00.000Z");
}

TEST_F(OutlookCalendarSyncTest, WithTheSwitchOffALinkedTaskIsStillUpdatedButNothingIsCreatedOrPulled) {
  preferences->setBool(OutlookCalendarSyncService::kEnabledKey, false);
  server.on("PATCH", "/v1.0/me/events/a/b c", [](const LoopbackRequest&) { return LoopbackResponse::json(200, "{}"); });
  const Task updated = runUntilComplete(service().pushScheduledTask(linked("l", "a/b c", synced)));
  const Task notCreated = runUntilComplete(service().pushScheduledTask(unlinked()));
  EXPECT_EQ(pull(), PullOutcome::skipped("no target"));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].method, "PATCH");
  EXPECT_EQ(server.requests()[0].path, "/v1.0/me/events/a/b c");  // one encoded segment
  EXPECT_EQ(updated.externalSyncedAt, now);
  EXPECT_EQ(notCreated.externalProvider, std::nullopt);
}

TEST_F(OutlookCalendarSyncTest, UnschedulingCountsA404AsGoneButA410AsAFailure) {
  struct Case {
    int status;
    bool unlinked;
  };
  for (const Case& c : {Case{404, true}, Case{410, false}}) {
    CreatedRemoteItems(preferences.get(), "outlook_calendar").add("ev1");  // an event made here
    server.enqueue("DELETE", "/v1.0/me/events/ev1", LoopbackResponse::json(c.status, "{}"));
    Task task = linked("t", "ev1", synced);
    task.status = "backlog";
    task.scheduledStart.reset();
    task.scheduledEnd.reset();
    const Task out = runUntilComplete(service().pushUnscheduledTask(task, std::nullopt));
    EXPECT_EQ(!out.externalEventId.has_value(), c.unlinked) << c.status;
    EXPECT_EQ(!stored().at("t").externalEventId.has_value(), c.unlinked) << c.status;
  }
}

TEST_F(OutlookCalendarSyncTest, APullAppliesEachKindOfEventAndKeepsTheDeltaLinkWhenTheLastPageHasNone) {
  preferences->setString(OutlookCalendarSyncService::kDeltaLinkKey, deltaUrl("d0"));
  linked("gone", "e-gone", synced);
  linked("same", "e-same", synced);
  linked("allday", "e-allday", synced);
  server.enqueue("GET", kDelta, LoopbackResponse::json(200, R"({"value":[
    {"id":"e-gone","@removed":{"reason":"deleted"}},
    {"id":"e-unknown","@removed":{"reason":"deleted"}},
    {"id":"e-same","subject":"Same","lastModifiedDateTime":"2025-05-30T06:00:00Z",
     "start":{"dateTime":"2025-06-03T07:30:00.0000000"},"end":{"dateTime":"2025-06-03T08:00:00.0000000"}},
    {"id":"e-allday","subject":"Off","isAllDay":true,
     "start":{"dateTime":"2025-06-03T00:00:00.0000000"},"end":{"dateTime":"2025-06-04T00:00:00.0000000"}}
  ],"@odata.nextLink":")" + server.baseUrl() + kDelta + R"(?$skiptoken=p2"})"));
  server.enqueue("GET", kDelta, LoopbackResponse::json(200, R"({"value":[
    {"id":"e-new-allday","subject":"Holiday","isAllDay":true,
     "start":{"dateTime":"2025-06-03T00:00:00.0000000"},"end":{"dateTime":"2025-06-04T00:00:00.0000000"}},
    {"id":"e-yesterday","subject":"Old","start":{"dateTime":"2025-05-31T08:00:00.0000000"},
     "end":{"dateTime":"2025-05-31T09:00:00.0000000"}},
    {"id":"e-new","start":{"dateTime":"2025-06-01T08:00:00.0000000"},"end":{"dateTime":"2025-06-01T09:00:00.0000000"}}
  ]})"));
  EXPECT_EQ(pull(), PullOutcome::pulled());

  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests()[0].rawQuery, "$deltatoken=d0");
  EXPECT_EQ(server.requests()[1].rawQuery, "$skiptoken=p2");
  auto tasks = stored();
  EXPECT_EQ(tasks.at("gone").status, "backlog");
  EXPECT_EQ(tasks.at("gone").externalEventId, std::nullopt);
  EXPECT_EQ(tasks.at("same").title, "same");
  EXPECT_EQ(tasks.at("same").externalSyncedAt, synced);
  EXPECT_EQ(tasks.at("allday").title, "allday");
  EXPECT_TRUE(tasksLinkedTo("e-unknown").empty());
  EXPECT_TRUE(tasksLinkedTo("e-new-allday").empty());
  EXPECT_TRUE(tasksLinkedTo("e-yesterday").empty());
  const std::vector<Task> created = tasksLinkedTo("e-new");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].title, "");
  EXPECT_EQ(created[0].scheduledStart, DateTime::local(2025, 6, 1, 10, 0));
  EXPECT_EQ(preferences->getString(OutlookCalendarSyncService::kDeltaLinkKey), deltaUrl("d0"));
}

TEST_F(OutlookCalendarSyncTest, ARefusedDeltaLinkIsDroppedAndTheWindowListedOnce) {
  struct Case {
    const char* name;
    int freshStatus;
    std::optional<std::string> linkAfter;
    PullOutcome outcome;
  };
  for (const Case& c : {Case{"fresh listing", 200, deltaUrl("d1"), PullOutcome::pulled()},
                        Case{"refused again", 410, std::nullopt, PullOutcome::failed("listing failed")}}) {
    server.clearRequests();
    preferences->setString(OutlookCalendarSyncService::kDeltaLinkKey, deltaUrl("d0"));
    server.enqueue("GET", kDelta, LoopbackResponse::json(410, "{}"));
    server.enqueue("GET", kDelta,
                   LoopbackResponse::json(c.freshStatus,
                                          R"({"value":[],"@odata.deltaLink":")" + deltaUrl("d1") + "\"}"));
    EXPECT_EQ(pull(), c.outcome) << c.name;
    ASSERT_EQ(server.requests().size(), 2u) << c.name;
    EXPECT_EQ(server.requests()[1].rawQuery,
              "startDateTime=2025-05-02T07%3A00%3A00.000Z&endDateTime=2026-06-01T07%3A00%3A00.000Z")
        << c.name;
    EXPECT_EQ(preferences->getString(OutlookCalendarSyncService::kDeltaLinkKey), c.linkAfter) << c.name;
  }
}

TEST_F(OutlookCalendarSyncTest, ARefreshThatGetsNoAnswerLeavesEverythingAsItWasAndThrowsNothing) {
  loginHost = testing::closedPortUrl();
  setNow(now + std::chrono::hours(2));  // expired
  preferences->setString(OutlookCalendarSyncService::kDeltaLinkKey, deltaUrl("d0"));
  CreatedRemoteItems(preferences.get(), "outlook_calendar").add("ev1");
  const Task task = linked("t", "ev1", synced);
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(task)).externalSyncedAt, synced);
  EXPECT_EQ(runUntilComplete(service().pushUnscheduledTask(task, std::nullopt)).externalEventId, "ev1");
  EXPECT_EQ(pull(), PullOutcome::failed("listing failed"));
  EXPECT_EQ(preferences->getString(OutlookCalendarSyncService::kDeltaLinkKey), deltaUrl("d0"));
  EXPECT_EQ(stored().at("t").externalEventId, "ev1");
  EXPECT_TRUE(server.requests().empty());
}

// Every timed event becomes a task, so unscheduling one must not delete the user's own meeting.
TEST_F(OutlookCalendarSyncTest, UnschedulingAnEventThisAppDidNotCreateSendsNoDeleteAndKeepsItFromComingBack) {
  Task task = linked("t", "meeting", synced);
  task.status = "backlog";
  task.scheduledStart.reset();
  task.scheduledEnd.reset();
  const Task out = runUntilComplete(service().pushUnscheduledTask(task, std::nullopt));
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(out.externalEventId, std::nullopt);
  EXPECT_EQ(stored().at("t").externalProvider, std::nullopt);

  preferences->setString(OutlookCalendarSyncService::kDeltaLinkKey, deltaUrl("d0"));
  server.enqueue("GET", kDelta, LoopbackResponse::json(200, R"({"value":[
    {"id":"meeting","subject":"Standup","start":{"dateTime":"2025-06-02T08:00:00.0000000"},
     "end":{"dateTime":"2025-06-02T09:00:00.0000000"}}]})"));
  EXPECT_EQ(pull(), PullOutcome::pulled());
  EXPECT_TRUE(tasksLinkedTo("meeting").empty());
}

// A delta listing holds only what changed, a listing without a delta link the whole window: only the
// latter tells that a kept event it does not hold is gone.
TEST_F(OutlookCalendarSyncTest, AKeptEventGoesWhenAWholeWindowListingNoLongerHoldsIt) {
  const struct {
    const char* what;
    bool deltaLink;
    bool wantKept;
  } cases[] = {{"a delta listing without it", true, true}, {"a window listing without it", false, false}};
  auto kept = [&] {
    const auto lines = preferences->getStringList("outlook_calendar_kept_events").value_or(std::vector<std::string>{});
    return std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with(" meeting"); });
  };
  for (const auto& c : cases) {
    Task task = linked("t", "meeting", synced);
    task.status = "backlog";
    task.scheduledStart.reset();
    task.scheduledEnd.reset();
    runUntilComplete(service().pushUnscheduledTask(task, noon));
    ASSERT_TRUE(kept()) << c.what;
    if (c.deltaLink)
      preferences->setString(OutlookCalendarSyncService::kDeltaLinkKey, deltaUrl("d0"));
    else
      preferences->remove(OutlookCalendarSyncService::kDeltaLinkKey);
    server.enqueue("GET", kDelta, LoopbackResponse::json(200, R"({"value":[],"@odata.deltaLink":")" + deltaUrl("d1") + "\"}"));
    EXPECT_EQ(pull(), PullOutcome::pulled()) << c.what;
    EXPECT_EQ(kept(), c.wantKept) << c.what;
  }
}

// Connected again, the same account lists the same meetings: a disconnect forgets none of those kept
// from coming back; only the pull window ages them out.
TEST_F(OutlookCalendarSyncTest, AnUnscheduledMeetingStaysAwayAfterOutlookIsConnectedAgain) {
  const struct {
    const char* eventId;
    DateTime end;
    bool wantKept;
  } cases[] = {{"m-tomorrow", noon, true}, {"m-ended-long-ago", now - std::chrono::hours(24 * 31), false}};
  auto kept = [&](const std::string& eventId) {
    for (const std::string& key : preferences->keys())
      for (const std::string& value : preferences->getStringList(key).value_or(std::vector<std::string>{}))
        if (value.ends_with(" " + eventId)) return true;
    return false;
  };
  service();
  for (const auto& c : cases) {
    Task task = linked(c.eventId, c.eventId, synced);
    task.status = "backlog";
    task.scheduledStart.reset();
    task.scheduledEnd.reset();
    runUntilComplete(service().pushUnscheduledTask(task, c.end));
    runUntilComplete(_outlook->disconnect());
    // Signed in again with the same account.
    secrets->values()["outlook_access_token"] = "tok";
    secrets->values()["outlook_refresh_token"] = "refresh";
    preferences->setInt("outlook_expires_at", (now + std::chrono::hours(1)).millisecondsSinceEpoch());
    // A whole-window listing: it holds every meeting of the window, and one ended before it not at all.
    preferences->remove(OutlookCalendarSyncService::kDeltaLinkKey);
    std::string items;
    if (!(c.end < now - OutlookCalendarSyncService::kWindowBack))
      items = R"({"id":")" + std::string(c.eventId) + R"(","subject":"Standup","start":{"dateTime":")" +
              (c.end - std::chrono::hours(1)).toUtc().toIso8601String() + R"("},"end":{"dateTime":")" +
              c.end.toUtc().toIso8601String() + R"("}})";
    server.enqueue("GET", kDelta, LoopbackResponse::json(200, R"({"value":[)" + items + R"(],"@odata.deltaLink":")" +
                                                                  deltaUrl("d1") + "\"}"));
    EXPECT_EQ(pull(), PullOutcome::pulled()) << c.eventId;
    EXPECT_TRUE(tasksLinkedTo(c.eventId).empty()) << c.eventId;
    EXPECT_EQ(kept(c.eventId), c.wantKept) << c.eventId;
  }
}

TEST_F(OutlookCalendarSyncTest, APullNeverReopensATaskCompletedHere) {
  Task done = linked("done", "e1", synced);
  done.status = "completed";
  done.completedAt = synced;
  store(done);
  preferences->setString(OutlookCalendarSyncService::kDeltaLinkKey, deltaUrl("d0"));
  server.enqueue("GET", kDelta, LoopbackResponse::json(200, R"({"value":[
    {"id":"e1","subject":"Moved","lastModifiedDateTime":"2025-06-01T06:00:00Z",
     "start":{"dateTime":"2025-06-03T08:00:00.0000000"},"end":{"dateTime":"2025-06-03T09:00:00.0000000"}}]})"));
  EXPECT_EQ(pull(), PullOutcome::pulled());
  const Task pulled = stored().at("done");
  EXPECT_EQ(pulled.status, "completed");
  EXPECT_EQ(pulled.completedAt, synced);
  EXPECT_EQ(pulled.title, "Moved");
}

TEST_F(OutlookCalendarSyncTest, ALinkOffTheGraphHostIsNeverFollowed) {
  preferences->setString(OutlookCalendarSyncService::kDeltaLinkKey, testing::closedPortUrl() + kDelta);
  EXPECT_EQ(pull(), PullOutcome::failed("listing failed"));
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace tovra
