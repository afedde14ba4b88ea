#include "app/services/integrations/google_calendar_sync_service.h"

#include <set>
#include <utility>
#include <vector>

#include "app/services/integrations/deleted_remote_events.h"
#include "app/services/integrations/google_account_store.h"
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
  // All-day events carry only "date".
  return sync_times::parseRemoteTime(textAt(*edge, "dateTime"));
}

std::optional<std::string> taskIdProperty(const nlohmann::json& event) {
  const auto properties = event.find("extendedProperties");
  if (properties == event.end() || !properties->is_object()) return std::nullopt;
  const auto own = properties->find("private");
  if (own == properties->end()) return std::nullopt;
  return textAt(*own, GoogleCalendarSyncService::kTaskIdProperty);
}

}  // namespace

GoogleCalendarSyncService::GoogleCalendarSyncService(Dependencies dependencies,
                                                     std::shared_ptr<GoogleCalendarEventRequests> events,
                                                     GoogleAccountStore& accounts)
    : CalendarSyncServiceBase(std::move(dependencies)), _events(std::move(events)), _accounts(accounts) {}

bool GoogleCalendarSyncService::_isLinkedHere(const models::Task& task) const {
  return task.externalProvider == kProviderId && task.externalEventId && task.externalAccountId;
}

models::Task GoogleCalendarSyncService::_linked(models::Task task, const std::string& accountId,
                                                const std::string& eventId) const {
  task.externalAccountId = accountId;
  return task_links::relinked(std::move(task), kProviderId, eventId, DateTime::now());
}

std::optional<std::string> GoogleCalendarSyncService::_target() const { return _accounts.primaryDualSyncAccountId(); }

Task<bool> GoogleCalendarSyncService::_updateItem(std::string, models::Task task) {
  std::shared_ptr<GoogleCalendarEventRequests> events = _events;
  co_return co_await events->updateEvent(*task.externalAccountId, *task.externalEventId, *task.scheduledStart,
                                         *task.scheduledEnd, task.title);
}

Task<bool> GoogleCalendarSyncService::_deleteItem(std::string, models::Task task) {
  std::shared_ptr<GoogleCalendarEventRequests> events = _events;
  co_return co_await events->deleteEvent(*task.externalAccountId, *task.externalEventId);
}

Task<std::optional<std::string>> GoogleCalendarSyncService::_createItem(std::string, std::string target,
                                                                        models::Task task) {
  std::shared_ptr<GoogleCalendarEventRequests> events = _events;
  co_return co_await events->createEvent(std::move(target), *task.scheduledStart, *task.scheduledEnd, task.title,
                                         task.id.value_or(""));
}

Task<models::Task> GoogleCalendarSyncService::pushScheduledTask(models::Task task) {
  if (!task.scheduledStart || !task.scheduledEnd) co_return task;
  if (_isLinkedHere(task)) {
    // Always the account that holds the event, whatever the two-way choice is now.
    const std::string accountId = *task.externalAccountId;
    const std::string eventId = *task.externalEventId;
    Task<bool> update = _updateItem(std::string(), task);
    if (!co_await std::move(update)) co_return task;
    co_return co_await _store(_linked(std::move(task), accountId, eventId));
  }
  if (task.externalProvider) co_return task;
  const std::optional<std::string> target = _target();
  if (!target) co_return task;
  Task<std::optional<std::string>> create = _createItem(std::string(), *target, task);
  const std::optional<std::string> eventId = co_await std::move(create);
  if (!eventId) co_return task;
  _createdItems().add(*eventId);
  co_return co_await _store(_linked(std::move(task), *target, *eventId));
}

std::string GoogleCalendarSyncService::_accountOf(const models::Task& task) const {
  return _accounts.keptEventsKey(task.externalAccountId.value_or(""));
}

Task<PullOutcome> GoogleCalendarSyncService::_pull() {
  const std::optional<std::string> userId = _signedInUserId();
  if (!userId) co_return PullOutcome::skipped("nobody signed in");
  const std::optional<std::string> accountId = _target();
  if (!accountId) co_return PullOutcome::skipped("no target");
  co_return co_await _pullForAccount(*accountId, true, _accounts.syncToken(*accountId), userId);
}

Task<PullOutcome> GoogleCalendarSyncService::_pullForAccount(std::string accountId, bool resyncAllowed,
                                                             std::optional<std::string> syncToken,
                                                             std::optional<std::string> userId) {
  std::optional<DateTime> timeMin;
  if (!syncToken) timeMin = DateTime::now() - kFirstListingBack;
  std::shared_ptr<GoogleCalendarEventRequests> events = _events;
  const std::optional<GoogleEventChanges> changes = co_await events->fetchChangedEvents(accountId, syncToken, timeMin);
  if (!changes) co_return PullOutcome::failed("listing failed");
  if (changes->fullResyncRequired) {
    _accounts.clearSyncToken(accountId);
    if (!resyncAllowed) co_return PullOutcome::failed("sync token refused");
    co_return co_await _pullForAccount(accountId, false, std::nullopt, userId);
  }

  DeletedRemoteEvents::takeOverLegacy(_preferenceStore(), kProviderId);
  const std::string keptKey = _accounts.keptEventsKey(accountId);
  PullIndex index;
  for (models::Task& task : co_await _visibleTasks(userId)) {
    if (task.externalProvider == kProviderId && task.externalEventId)
      index.linkedByEvent.insert_or_assign(*task.externalEventId, task);
    const std::string id = task.id.value_or("");
    index.byId.insert_or_assign(id, std::move(task));
  }
  std::set<std::string> listed;
  for (const nlohmann::json& event : changes->events) {
    if (std::optional<std::string> id = textAt(event, "id")) listed.insert(std::move(*id));
    co_await _applyRemoteEvent(accountId, keptKey, event, &index, userId);
  }
  // A listing from a lower bound on holds every event still there that ends after it; what is shared may
  // be another account's.
  if (!keptKey.empty()) {
    DeletedRemoteEvents kept = _keptEvents(keptKey);
    if (timeMin) kept.forgetUnlisted(listed, *timeMin, std::nullopt);
    kept.forgetEnded();
  }
  _keptEvents("").forgetEnded();
  if (changes->nextSyncToken) _accounts.saveSyncToken(accountId, *changes->nextSyncToken);
  co_return PullOutcome::pulled();
}

Task<void> GoogleCalendarSyncService::_applyRemoteEvent(std::string accountId, std::string keptKey,
                                                        nlohmann::json event, PullIndex* index,
                                                        std::optional<std::string> userId) {
  const std::optional<std::string> eventId = textAt(event, "id");
  if (!eventId) co_return;
  const bool cancelled = textAt(event, "status") == "cancelled";
  DeletedRemoteEvents kept = _keptEvents(keptKey);
  DeletedRemoteEvents shared = _keptEvents("");
  const bool keptHere = !keptKey.empty() && kept.contains(*eventId);
  const bool keptShared = shared.contains(*eventId);
  if (keptHere || keptShared) {
    // Its task was unlinked here: the event never comes back as a task. Its account forgets it once
    // gone; the shared list, where another account may still hold it, once it ended.
    const std::optional<DateTime> end = eventTime(event, "end");
    if (keptHere && cancelled)
      kept.forget(*eventId);
    else if (keptHere && end)
      kept.sawEnding(*eventId, *end);
    if (keptShared && !cancelled && end) shared.sawEnding(*eventId, *end);
    co_return;
  }
  const auto linked = index->linkedByEvent.find(*eventId);
  if (cancelled) {
    if (linked == index->linkedByEvent.end()) co_return;
    _createdItems().forget(*eventId);
    models::Task gone = task_links::withoutLink(task_links::unlinkedItemGone(linked->second), true);
    index->linkedByEvent.erase(linked);
    co_await _store(std::move(gone));
    co_return;
  }
  const std::optional<DateTime> start = eventTime(event, "start");
  const std::optional<DateTime> end = eventTime(event, "end");
  if (!start || !end) co_return;
  const std::string title = textAt(event, "summary").value_or("");

  if (linked != index->linkedByEvent.end()) {
    models::Task task = linked->second;
    const std::optional<DateTime> updated = sync_times::parseRemoteTime(textAt(event, "updated"));
    if (updated && task.externalSyncedAt && !(*updated > *task.externalSyncedAt)) co_return;
    task_links::markScheduledUnlessCompleted(task);
    task.title = title;
    task.scheduledStart = start->toLocal();
    task.scheduledEnd = end->toLocal();
    models::Task stored = co_await _store(_linked(std::move(task), accountId, *eventId));
    linked->second = std::move(stored);
    co_return;
  }

  if (const std::optional<std::string> taskId = taskIdProperty(event)) {
    if (const auto named = index->byId.find(*taskId); named != index->byId.end()) {
      if (named->second.externalProvider) co_return;
      // Only this app names a task in an event: one whose create timed out after Google made it.
      _createdItems().add(*eventId);
      models::Task adopted = co_await _store(_linked(named->second, accountId, *eventId));
      named->second = adopted;
      index->linkedByEvent.insert_or_assign(*eventId, std::move(adopted));
      co_return;
    }
  }
  // What ended before today stays in the calendar: the first listing's month back is no backlog.
  if (*end < DateTime::now().startOfLocalDay()) co_return;
  models::Task created = _newEventTask(userId, title, start->toLocal(), end->toLocal());
  models::Task stored = co_await _store(_linked(std::move(created), accountId, *eventId));
  index->linkedByEvent.insert_or_assign(*eventId, stored);
  const std::string storedId = stored.id.value_or("");
  index->byId.insert_or_assign(storedId, std::move(stored));
}

}  // namespace tovra
