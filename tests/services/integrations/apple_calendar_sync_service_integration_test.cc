// Apple calendar two-way sync through an in-process native side of the calendar channel, and with none
// at all (as on this runner), on virtual time in Europe/Berlin: the calls each push makes, and what a
// pull of the whole window writes.
#include "app/services/integrations/apple_calendar_sync_service.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "app/services/integrations/apple_calendar_service.h"
#include "app/services/integrations/created_remote_items.h"
#include "engine/method_call.h"
#include "tests/services/integrations/task_tracker_sync_fixture.h"

namespace tovra {
namespace {

using models::Task;

// The native side: each method answers with its scripted reply; an unscripted one answers null.
class NativeCalendar {
 public:
  explicit NativeCalendar(std::shared_ptr<BinaryMessenger> messenger)
      : _channel(std::move(messenger), AppleCalendarService::kChannelName) {
    _channel.set_method_call_handler([this](const MethodCall& call, MethodResponder responder) {
      calls.push_back(call);
      const auto scripted = replies.find(call.method_name);
      if (scripted == replies.end()) return responder.success();
      responder.success(scripted->second);
    });
  }
  std::map<std::string, EncodableValue> replies;
  std::vector<MethodCall> calls;

 private:
  MethodChannel _channel;
};

EncodableMap event(EncodableValue id, std::optional<std::string> title, DateTime start, DateTime end,
                   std::optional<DateTime> modified = std::nullopt, bool allDay = false) {
  EncodableMap out{{"id", std::move(id)},
                   {"startMs", start.millisecondsSinceEpoch()},
                   {"endMs", end.millisecondsSinceEpoch()},
                   {"isAllDay", allDay}};
  if (title) out.set("title", *title);
  if (modified) out.set("lastModifiedMs", modified->millisecondsSinceEpoch());
  return out;
}

class AppleCalendarSyncTest : public testing::TaskTrackerSyncTest {
 protected:
  AppleCalendarSyncTest() {
    setNow(now);
    preferences->setBool(AppleCalendarSyncService::kEnabledKey, true);
  }

  AppleCalendarSyncService& service() {
    if (!_sync)
      _sync = std::make_unique<AppleCalendarSyncService>(dependencies(),
                                                         std::make_shared<AppleCalendarEventCalls>(messenger));
    return *_sync;
  }
  NativeCalendar& native() {
    if (!_native) _native = std::make_unique<NativeCalendar>(messenger);
    return *_native;
  }
  Task linked(const char* id, const char* eventId, std::optional<DateTime> syncedAt, DateTime start, DateTime end) {
    return store(Task{.id = id, .userId = "ann", .title = id, .status = "scheduled", .scheduledStart = start,
                      .scheduledEnd = end, .externalProvider = "apple_calendar", .externalEventId = eventId,
                      .externalSyncedAt = syncedAt});
  }
  Task linked(const char* id, const char* eventId) { return linked(id, eventId, synced, ten, noon); }
  Task unlinked() {
    return store(Task{.id = "t", .userId = "ann", .title = "Write", .status = "scheduled", .scheduledStart = ten,
                      .scheduledEnd = noon});
  }
  void list(std::vector<EncodableMap> events) {
    native().replies["defaultCalendarId"] = std::string("cal-1");
    EncodableList listed;
    for (EncodableMap& e : events) listed.push_back(std::move(e));
    native().replies["listEvents"] = std::move(listed);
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
  std::shared_ptr<BinaryMessenger> messenger = std::make_shared<BinaryMessenger>();
  std::unique_ptr<NativeCalendar> _native;
  std::unique_ptr<AppleCalendarSyncService> _sync;
};

TEST_F(AppleCalendarSyncTest, WithoutANativeSidePushesReturnTheTaskAndPullsWriteNothing) {
  CreatedRemoteItems(preferences.get(), "apple_calendar").add("e1");
  const Task task = linked("l", "e1");
  const Task pushed = runUntilComplete(service().pushScheduledTask(task));
  const Task unscheduled = runUntilComplete(service().pushUnscheduledTask(task, std::nullopt));
  runUntilComplete(service().pushDeletedTask(task));
  const Task notCreated = runUntilComplete(service().pushScheduledTask(unlinked()));
  EXPECT_EQ(pushed.externalSyncedAt, synced);
  EXPECT_EQ(unscheduled.externalEventId, "e1");
  EXPECT_EQ(notCreated.externalProvider, std::nullopt);
  EXPECT_EQ(pull(), PullOutcome::failed("no default calendar"));
  EXPECT_EQ(stored().at("l").externalEventId, "e1");
}

TEST_F(AppleCalendarSyncTest, TheCallsCarryMillisecondsAndWithTheSwitchOffOnlyLinkedTasksReachTheCalendar) {
  native().replies["updateEvent"] = true;
  native().replies["createEvent"] = EncodableMap{{"id", "new-1"}};
  const Task created = runUntilComplete(service().pushScheduledTask(unlinked()));
  preferences->setBool(AppleCalendarSyncService::kEnabledKey, false);
  const Task updated = runUntilComplete(service().pushScheduledTask(linked("l", "e1")));
  Task other = unlinked();
  other.id = "t2";
  const Task notCreated = runUntilComplete(service().pushScheduledTask(store(other)));
  EXPECT_EQ(pull(), PullOutcome::skipped("no target"));

  ASSERT_EQ(native().calls.size(), 2u);
  EXPECT_EQ(native().calls[0].method_name, "createEvent");
  EXPECT_EQ(native().calls[0].arguments, EncodableValue(EncodableMap{{"title", std::string("Write")},
                                                                     {"startMs", ten.millisecondsSinceEpoch()},
                                                                     {"endMs", noon.millisecondsSinceEpoch()}}));
  EXPECT_EQ(native().calls[1].method_name, "updateEvent");
  EXPECT_EQ(native().calls[1].arguments, EncodableValue(EncodableMap{{"eventId", std::string("e1")},
                                                                     {"title", std::string("l")},
                                                                     {"startMs", ten.millisecondsSinceEpoch()},
                                                                     {"endMs", noon.millisecondsSinceEpoch()}}));
  EXPECT_EQ(created.externalEventId, "new-1");
  EXPECT_EQ(updated.externalSyncedAt, now);
  EXPECT_EQ(notCreated.externalProvider, std::nullopt);
}

TEST_F(AppleCalendarSyncTest, APullAppliesEachKindOfEventAsItsRuleSays) {
  const DateTime laterStart = DateTime::local(2025, 6, 3, 9, 30);
  const DateTime laterEnd = DateTime::local(2025, 6, 3, 10, 15);
  linked("untitled", "e-untitled");
  linked("same", "e-same");
  linked("allday", "e-allday");
  linked("numeric", "42");
  linked("gone", "e-gone");
  linked("far", "e-far", synced, DateTime::local(2024, 1, 1, 10, 0), DateTime::local(2024, 1, 1, 11, 0));
  store(Task{.id = "deleted-here", .userId = "ann", .title = "x", .status = "scheduled", .scheduledStart = ten,
             .scheduledEnd = noon, .externalProvider = "apple_calendar", .externalEventId = "e-deleted"});
  runUntilComplete(service().pushDeletedTask(stored().at("deleted-here")));  // not created here: it stays
  runUntilComplete(repository().remove(stored().at("deleted-here")));
  list({event(std::string("e-untitled"), std::nullopt, laterStart, laterEnd),
        event(std::string("e-same"), std::string("Same"), laterStart, laterEnd, synced),
        event(std::string("e-allday"), std::string("Off"), laterStart, laterEnd, std::nullopt, true),
        event(std::int64_t{42}, std::string("Numbered"), laterStart, laterEnd, synced + std::chrono::milliseconds(1)),
        event(std::string("e-new"), std::nullopt, laterStart, laterEnd),
        event(std::string("e-new-allday"), std::string("Holiday"), laterStart, laterEnd, std::nullopt, true),
        event(std::string("e-yesterday"), std::string("Old"), DateTime::local(2025, 5, 31, 22, 0),
              DateTime::local(2025, 5, 31, 23, 0)),
        event(std::string("e-deleted"), std::string("x"), laterStart, laterEnd)});
  EXPECT_EQ(pull(), PullOutcome::pulled());

  const MethodCall& listing = native().calls.back();
  EXPECT_EQ(listing.method_name, "listEvents");
  EXPECT_EQ(listing.arguments,
            EncodableValue(EncodableMap{{"startMs", (now - std::chrono::hours(24 * 30)).millisecondsSinceEpoch()},
                                        {"endMs", (now + std::chrono::hours(24 * 365)).millisecondsSinceEpoch()},
                                        {"calendarId", std::string("cal-1")}}));
  auto tasks = stored();
  EXPECT_EQ(tasks.at("untitled").title, "untitled");  // an untitled event keeps the linked title
  EXPECT_EQ(tasks.at("untitled").scheduledStart, laterStart);
  EXPECT_EQ(tasks.at("untitled").externalSyncedAt, now);
  EXPECT_EQ(tasks.at("same").title, "same");  // lastModifiedMs equal to the sync time: skipped
  EXPECT_EQ(tasks.at("allday").scheduledStart, ten);
  EXPECT_EQ(tasks.at("numeric").title, "Numbered");
  EXPECT_EQ(tasks.at("gone").status, "backlog");
  EXPECT_EQ(tasks.at("gone").externalEventId, std::nullopt);
  EXPECT_EQ(tasks.at("far").externalEventId, "e-far");  // outside the window: untouched
  EXPECT_EQ(tasks.at("far").status, "scheduled");
  const std::vector<Task> created = tasksLinkedTo("e-new");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0].title, "");
  EXPECT_EQ(created[0].userId, "ann");
  EXPECT_TRUE(tasksLinkedTo("e-new-allday").empty());
  EXPECT_TRUE(tasksLinkedTo("e-yesterday").empty());
  EXPECT_TRUE(tasksLinkedTo("e-deleted").empty());
  EXPECT_EQ(tasksLinkedTo("42").size(), 1u);  // matched as text, not made a second time
}

// Read as an empty calendar, such a reply would unlink every linked task.
TEST_F(AppleCalendarSyncTest, AListingReplyThatIsNotAListFailsThePullAndUnlinksNothing) {
  linked("l", "e1");
  const struct {
    const char* what;
    std::optional<EncodableValue> reply;  // none: the native side answers null
  } cases[] = {
      {"a map", EncodableValue(EncodableMap{{"events", EncodableList{}}})},
      {"a text", EncodableValue(std::string("[]"))},
      {"null", std::nullopt},
  };
  for (const auto& c : cases) {
    native().replies["defaultCalendarId"] = std::string("cal-1");
    if (c.reply)
      native().replies["listEvents"] = *c.reply;
    else
      native().replies.erase("listEvents");
    EXPECT_EQ(pull(), PullOutcome::failed("listing failed")) << c.what;
    EXPECT_EQ(stored().at("l").externalEventId, "e1") << c.what;
    EXPECT_EQ(stored().at("l").status, "scheduled") << c.what;
  }
}

TEST_F(AppleCalendarSyncTest, APullNeverReopensATaskCompletedHere) {
  Task done = linked("done", "e1");
  done.status = "completed";
  done.completedAt = synced;
  store(done);
  const DateTime laterStart = DateTime::local(2025, 6, 3, 9, 30);
  const DateTime laterEnd = DateTime::local(2025, 6, 3, 10, 15);
  list({event(std::string("e1"), std::string("Moved"), laterStart, laterEnd, now)});
  EXPECT_EQ(pull(), PullOutcome::pulled());
  const Task pulled = stored().at("done");
  EXPECT_EQ(pulled.status, "completed");
  EXPECT_EQ(pulled.completedAt, synced);
  EXPECT_EQ(pulled.scheduledStart, laterStart);
}

// Every timed event becomes a task, so unscheduling one must not delete the user's own meeting.
TEST_F(AppleCalendarSyncTest, UnschedulingAnEventThisAppDidNotCreateUnlinksItAndKeepsTheEvent) {
  native().replies["deleteEvent"] = true;
  CreatedRemoteItems(preferences.get(), "apple_calendar").add("made");
  Task foreign = linked("foreign", "meeting");
  Task made = linked("made", "made");
  for (Task* task : {&foreign, &made}) {
    task->status = "backlog";
    task->scheduledStart.reset();
    task->scheduledEnd.reset();
  }
  const Task kept = runUntilComplete(service().pushUnscheduledTask(foreign, std::nullopt));
  const Task removed = runUntilComplete(service().pushUnscheduledTask(made, std::nullopt));

  ASSERT_EQ(native().calls.size(), 1u);
  EXPECT_EQ(native().calls[0].method_name, "deleteEvent");
  EXPECT_EQ(native().calls[0].arguments, EncodableValue(EncodableMap{{"eventId", std::string("made")}}));
  EXPECT_EQ(kept.externalEventId, std::nullopt);
  EXPECT_EQ(stored().at("foreign").externalProvider, std::nullopt);
  EXPECT_EQ(removed.externalEventId, std::nullopt);

  // The next pull does not bring the meeting back as a task.
  list({event(std::string("meeting"), std::string("Standup"), ten, noon)});
  EXPECT_EQ(pull(), PullOutcome::pulled());
  EXPECT_TRUE(tasksLinkedTo("meeting").empty());
}

// Each pull lists the whole window: an event kept from coming back that the window covers and the
// listing no longer holds is gone, one beyond the window may still be there.
TEST_F(AppleCalendarSyncTest, AKeptEventGoesWhenTheWindowCoversItAndNoLongerHoldsIt) {
  const DateTime farAhead = now + std::chrono::hours(24 * 400);
  const struct {
    const char* eventId;
    DateTime end;
  } unscheduled[] = {{"gone", noon}, {"listed", noon}, {"far", farAhead}};
  for (const auto& u : unscheduled) {
    Task task = linked(u.eventId, u.eventId);
    task.status = "backlog";
    task.scheduledStart.reset();
    task.scheduledEnd.reset();
    runUntilComplete(service().pushUnscheduledTask(task, u.end));
  }
  auto kept = [&](const std::string& eventId) {
    for (const std::string& key : preferences->keys())
      for (const std::string& value : preferences->getStringList(key).value_or(std::vector<std::string>{}))
        if (value == eventId || value.ends_with(" " + eventId)) return true;
    return false;
  };
  list({event(std::string("listed"), std::string("Standup"), ten, noon)});
  EXPECT_EQ(pull(), PullOutcome::pulled());
  EXPECT_FALSE(kept("gone"));
  EXPECT_TRUE(kept("listed"));
  EXPECT_TRUE(kept("far"));
  EXPECT_TRUE(tasksLinkedTo("listed").empty());
}

// Connected again, the one calendar store lists the same meetings: a disconnect forgets none of those
// kept from coming back; only the pull window ages them out.
TEST_F(AppleCalendarSyncTest, AnUnscheduledMeetingStaysAwayAfterTheCalendarIsConnectedAgain) {
  const DateTime longAgo = now - std::chrono::hours(24 * 31);
  const struct {
    const char* eventId;
    DateTime end;
    bool wantKept;
  } cases[] = {{"m-tomorrow", noon, true}, {"m-ended-long-ago", longAgo, false}};
  auto kept = [&](const std::string& eventId) {
    for (const std::string& key : preferences->keys())
      for (const std::string& value : preferences->getStringList(key).value_or(std::vector<std::string>{}))
        if (value == eventId || value.ends_with(" " + eventId)) return true;
    return false;
  };
  native().replies["requestAccess"] = true;
  AppleCalendarService calendar(*preferences, messenger);
  for (const auto& c : cases) {
    Task task = linked(c.eventId, c.eventId, synced, c.end - std::chrono::hours(1), c.end);
    task.status = "backlog";
    task.scheduledStart.reset();
    task.scheduledEnd.reset();
    runUntilComplete(service().pushUnscheduledTask(task, c.end));
    runUntilComplete(calendar.disconnect());
    ASSERT_TRUE(runUntilComplete(calendar.connect())) << c.eventId;
    // The window reaches a month back: a meeting that ended before it is not listed.
    std::vector<EncodableMap> listed;
    if (!(c.end < now - AppleCalendarSyncService::kWindowBack))
      listed.push_back(event(std::string(c.eventId), std::string("Standup"), c.end - std::chrono::hours(1), c.end));
    list(std::move(listed));
    EXPECT_EQ(pull(), PullOutcome::pulled()) << c.eventId;
    EXPECT_TRUE(tasksLinkedTo(c.eventId).empty()) << c.eventId;
    EXPECT_EQ(kept(c.eventId), c.wantKept) << c.eventId;
  }
}

}  // namespace
}  // namespace tovra
