#include "app/services/integrations/calendar_sync_service_base.h"

#include <string>

#include "app/services/integrations/deleted_remote_events.h"

namespace tovra {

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
  DeletedRemoteEvents(_preferenceStore(), providerId()).add(eventId);
}

}  // namespace tovra
