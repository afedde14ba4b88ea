#include "app/services/integrations/apple_calendar_sync_service.h"

#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/services/integrations/apple_calendar_event_parser.h"
#include "app/services/integrations/deleted_remote_events.h"
#include "app/services/integrations/task_links.h"

namespace tovra {
namespace {

std::optional<DateTime> timeOf(const EncodableMap& event, const char* key) {
  const std::optional<std::int64_t> millis = channelIntegerOf(event, key);
  if (!millis) return std::nullopt;
  return DateTime::fromMillisecondsSinceEpoch(*millis);
}

bool isAllDay(const EncodableMap& event) {
  const EncodableValue* value = event.find("isAllDay");
  const bool* flag = value ? value->get_if<bool>() : nullptr;
  return flag && *flag;
}

}  // namespace

AppleCalendarSyncService::AppleCalendarSyncService(Dependencies dependencies,
                                                   std::shared_ptr<AppleCalendarEventCalls> calls)
    : CalendarSyncServiceBase(std::move(dependencies)), _calls(std::move(calls)) {}

std::optional<std::string> AppleCalendarSyncService::_target() const { return _targetWhileOn(kEnabledKey); }

Task<bool> AppleCalendarSyncService::_updateItem(std::string, models::Task task) {
  std::shared_ptr<AppleCalendarEventCalls> calls = _calls;
  co_return co_await calls->updateEvent(*task.externalEventId, *task.scheduledStart, *task.scheduledEnd, task.title);
}

Task<bool> AppleCalendarSyncService::_deleteItem(std::string, models::Task task) {
  std::shared_ptr<AppleCalendarEventCalls> calls = _calls;
  co_return co_await calls->deleteEvent(*task.externalEventId);
}

Task<std::optional<std::string>> AppleCalendarSyncService::_createItem(std::string, std::string, models::Task task) {
  std::shared_ptr<AppleCalendarEventCalls> calls = _calls;
  co_return co_await calls->createEvent(*task.scheduledStart, *task.scheduledEnd, task.title);
}

Task<PullOutcome> AppleCalendarSyncService::_pull() {
  const std::optional<std::string> userId = _signedInUserId();
  if (!userId) co_return PullOutcome::skipped("nobody signed in");
  if (!dualSyncEnabled()) co_return PullOutcome::skipped("no target");
  std::shared_ptr<AppleCalendarEventCalls> calls = _calls;
  const std::optional<std::string> calendarId = co_await calls->defaultCalendarId();
  if (!calendarId) co_return PullOutcome::failed("no default calendar");
  const DateTime now = DateTime::now();
  const DateTime windowStart = now - kWindowBack;
  const DateTime windowEnd = now + kWindowAhead;
  const std::optional<std::vector<EncodableMap>> events =
      co_await calls->fetchEventsRaw(*calendarId, windowStart, windowEnd);
  if (!events) co_return PullOutcome::failed("listing failed");

  std::unordered_map<std::string, const EncodableMap*> byId;
  for (const EncodableMap& event : *events)
    if (std::optional<std::string> id = AppleCalendarEventCalls::idText(event)) byId.emplace(std::move(*id), &event);

  std::unordered_set<std::string> known;
  for (models::Task& task : co_await _linkedTasks(userId)) {
    const std::string eventId = *task.externalEventId;
    known.insert(eventId);
    const auto found = byId.find(eventId);
    if (found == byId.end()) {
      // The listing sees only its window: an event outside it may well still be there.
      const bool outside = (task.scheduledEnd && *task.scheduledEnd < windowStart) ||
                           (task.scheduledStart && *task.scheduledStart > windowEnd);
      if (outside) continue;
      _createdItems().forget(eventId);
      co_await _store(task_links::unlinkedItemGone(std::move(task)));
      continue;
    }
    const EncodableMap& event = *found->second;
    if (isAllDay(event)) continue;
    const std::optional<DateTime> modified = timeOf(event, "lastModifiedMs");
    if (modified && task.externalSyncedAt && !(*modified > *task.externalSyncedAt)) continue;
    const std::optional<DateTime> start = timeOf(event, "startMs");
    const std::optional<DateTime> end = timeOf(event, "endMs");
    if (!start || !end) continue;
    if (std::optional<std::string> title = channelTextOf(event, "title")) task.title = std::move(*title);
    task_links::markScheduledUnlessCompleted(task);
    task.scheduledStart = *start;
    task.scheduledEnd = *end;
    co_await _store(_relinked(std::move(task), eventId));
  }

  DeletedRemoteEvents::takeOverLegacy(_preferenceStore(), kProviderId);
  DeletedRemoteEvents kept = _keptEvents("");
  std::set<std::string> listed;
  for (const auto& [id, event] : byId) {
    listed.insert(id);
    if (const std::optional<DateTime> end = timeOf(*event, "endMs"); end && kept.contains(id)) kept.sawEnding(id, *end);
  }
  // Every listing holds the whole window.
  kept.forgetUnlisted(listed, windowStart, windowEnd);
  kept.forgetEnded();
  const DateTime todayStart = now.startOfLocalDay();
  for (const EncodableMap& event : *events) {
    const std::optional<std::string> id = AppleCalendarEventCalls::idText(event);
    if (!id || known.contains(*id) || kept.contains(*id) || isAllDay(event)) continue;
    const std::optional<DateTime> start = timeOf(event, "startMs");
    const std::optional<DateTime> end = timeOf(event, "endMs");
    // What ended before today stays in the calendar: the month back is no backlog.
    if (!start || !end || *end < todayStart) continue;
    known.insert(*id);
    co_await _store(_relinked(_newEventTask(userId, channelTextOf(event, "title").value_or(""), *start, *end), *id));
  }
  co_return PullOutcome::pulled();
}

}  // namespace tovra
