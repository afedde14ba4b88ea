#include "app/services/integrations/outlook_calendar_sync_service.h"

#include <set>
#include <utility>

#include "app/services/integrations/deleted_remote_events.h"
#include "app/services/integrations/sync_times.h"
#include "app/services/integrations/task_links.h"

namespace tovra {
namespace {

std::optional<std::string> textAt(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::optional<DateTime> eventTime(const nlohmann::json& event, const char* key) {
  const auto edge = event.find(key);
  if (edge == event.end()) return std::nullopt;
  return OutlookEventRequests::parseGraphDateTime(textAt(*edge, "dateTime"));
}

}  // namespace

OutlookCalendarSyncService::OutlookCalendarSyncService(Dependencies dependencies,
                                                       std::shared_ptr<OutlookEventRequests> events)
    : CalendarSyncServiceBase(std::move(dependencies)), _events(std::move(events)) {}

std::optional<std::string> OutlookCalendarSyncService::_target() const { return _targetWhileOn(kEnabledKey); }

Task<bool> OutlookCalendarSyncService::_updateItem(std::string, models::Task task) {
  std::shared_ptr<OutlookEventRequests> events = _events;
  co_return co_await events->updateEvent(*task.externalEventId, *task.scheduledStart, *task.scheduledEnd, task.title);
}

Task<bool> OutlookCalendarSyncService::_deleteItem(std::string, models::Task task) {
  std::shared_ptr<OutlookEventRequests> events = _events;
  co_return co_await events->deleteEvent(*task.externalEventId);
}

Task<std::optional<std::string>> OutlookCalendarSyncService::_createItem(std::string, std::string, models::Task task) {
  std::shared_ptr<OutlookEventRequests> events = _events;
  co_return co_await events->createEvent(*task.scheduledStart, *task.scheduledEnd, task.title);
}

Task<PullOutcome> OutlookCalendarSyncService::_pull() {
  const std::optional<std::string> userId = _signedInUserId();
  if (!userId) co_return PullOutcome::skipped("nobody signed in");
  if (!dualSyncEnabled()) co_return PullOutcome::skipped("no target");
  std::optional<std::string> deltaLink = _textPreference(kDeltaLinkKey);
  const DateTime now = DateTime::now();
  std::shared_ptr<OutlookEventRequests> events = _events;
  std::optional<OutlookEventChanges> changes =
      co_await events->fetchChangedEvents(deltaLink, now - kWindowBack, now + kWindowAhead);
  if (changes && changes->deltaLinkRefused) {
    // Dropped for good; the window is listed afresh, once.
    _setTextPreference(kDeltaLinkKey, std::nullopt);
    deltaLink.reset();
    changes = co_await events->fetchChangedEvents(std::nullopt, now - kWindowBack, now + kWindowAhead);
  }
  if (!changes) co_return PullOutcome::failed("listing failed");

  DeletedRemoteEvents::takeOverLegacy(_preferenceStore(), kProviderId);
  LinkedByEvent linked;
  for (models::Task& task : co_await _visibleTasks(userId))
    if (task.externalProvider == kProviderId && task.externalEventId)
      linked.insert_or_assign(*task.externalEventId, std::move(task));
  std::set<std::string> listed;
  for (const nlohmann::json& event : changes->events) {
    if (std::optional<std::string> id = textAt(event, "id")) listed.insert(std::move(*id));
    co_await _applyRemoteEvent(event, &linked, userId);
  }
  DeletedRemoteEvents kept = _keptEvents("");
  // Without a delta link the listing held the whole window; a delta listing only what changed.
  if (!deltaLink) kept.forgetUnlisted(listed, now - kWindowBack, now + kWindowAhead);
  kept.forgetEnded();
  if (changes->deltaLink) _setTextPreference(kDeltaLinkKey, *changes->deltaLink);
  co_return PullOutcome::pulled();
}

Task<void> OutlookCalendarSyncService::_applyRemoteEvent(nlohmann::json event, LinkedByEvent* linkedByEvent,
                                                         std::optional<std::string> userId) {
  const std::optional<std::string> eventId = textAt(event, "id");
  if (!eventId) co_return;
  const bool removed = event.contains("@removed");
  DeletedRemoteEvents kept = _keptEvents("");
  if (kept.contains(*eventId)) {
    // Its task was unlinked here: the event never comes back as a task, and is forgotten once gone.
    if (removed)
      kept.forget(*eventId);
    else if (const std::optional<DateTime> end = eventTime(event, "end"))
      kept.sawEnding(*eventId, *end);
    co_return;
  }
  const auto linked = linkedByEvent->find(*eventId);
  if (removed) {
    if (linked == linkedByEvent->end()) co_return;
    _createdItems().forget(*eventId);
    models::Task gone = task_links::unlinkedItemGone(linked->second);
    linkedByEvent->erase(linked);
    co_await _store(std::move(gone));
    co_return;
  }
  if (const auto allDay = event.find("isAllDay"); allDay != event.end() && allDay->is_boolean() && allDay->get<bool>())
    co_return;
  const std::optional<DateTime> start = eventTime(event, "start");
  const std::optional<DateTime> end = eventTime(event, "end");
  if (!start || !end) co_return;
  const std::string title = textAt(event, "subject").value_or("");

  if (linked != linkedByEvent->end()) {
    models::Task task = linked->second;
    const std::optional<DateTime> modified = sync_times::parseRemoteTime(textAt(event, "lastModifiedDateTime"));
    if (modified && task.externalSyncedAt && !(*modified > *task.externalSyncedAt)) co_return;
    task_links::markScheduledUnlessCompleted(task);
    task.title = title;
    task.scheduledStart = *start;
    task.scheduledEnd = *end;
    linked->second = co_await _store(_relinked(std::move(task), *eventId));
    co_return;
  }
  // What ended before today stays in the calendar: the first listing's month back is no backlog.
  if (*end < DateTime::now().startOfLocalDay()) co_return;
  models::Task stored = co_await _store(_relinked(_newEventTask(userId, title, *start, *end), *eventId));
  linkedByEvent->insert_or_assign(*eventId, std::move(stored));
}

}  // namespace tovra
