#include "app/services/integrations/calendar_sync_service_base.h"

#include <string>

#include "app/core/ids/uuid.h"
#include "app/services/integrations/deleted_remote_events.h"
#include "app/services/integrations/task_links.h"

namespace tovra {

Task<models::Task> CalendarSyncServiceBase::pushUnscheduledTask(models::Task task, std::optional<DateTime> formerEnd) {
  if (!_isLinkedHere(task) || _createdItems().contains(*task.externalEventId))
    co_return co_await TaskSyncServiceBase::pushUnscheduledTask(std::move(task), formerEnd);
  _keptEvents(_accountOf(task)).add(*task.externalEventId, formerEnd);
  co_return co_await _store(task_links::withoutLink(std::move(task), _clearsAccountOnUnlink()));
}

Task<void> CalendarSyncServiceBase::pushDeletedTask(models::Task task) {
  if (!_isLinkedHere(task)) co_return;
  const std::string eventId = *task.externalEventId;
  CreatedRemoteItems created = _createdItems();
  if (created.contains(eventId)) {
    Task<bool> remove = _deleteItem(std::string(), task);
    if (co_await std::move(remove)) {
      created.forget(eventId);
      co_return;
    }
  }
  _keptEvents(_accountOf(task)).add(eventId, task.scheduledEnd);
}

DeletedRemoteEvents CalendarSyncServiceBase::_keptEvents(const std::string& accountKey) const {
  return DeletedRemoteEvents(_preferenceStore(), providerId(), accountKey);
}

Task<std::optional<std::string>> CalendarSyncServiceBase::_credential() { co_return std::string(); }

std::optional<std::string> CalendarSyncServiceBase::_targetWhileOn(const char* enabledKey) const {
  if (!_flagPreference(enabledKey)) return std::nullopt;
  return providerId();
}

models::Task CalendarSyncServiceBase::_newEventTask(std::optional<std::string> userId, std::string title,
                                                    DateTime start, DateTime end) const {
  const DateTime now = DateTime::now();
  models::Task created;
  created.id = Uuid::v4();
  created.userId = std::move(userId);
  created.title = std::move(title);
  created.status = std::string(models::taskStatusName(models::TaskStatus::scheduled));
  created.scheduledStart = start;
  created.scheduledEnd = end;
  created.createdAt = now;
  created.updatedAt = now;
  return created;
}

Task<RemoteFetch> CalendarSyncServiceBase::_fetchItems(std::string, std::string) {
  co_return RemoteFetch::failed("not used");  // never called: each calendar has its own pull
}

}  // namespace tovra
