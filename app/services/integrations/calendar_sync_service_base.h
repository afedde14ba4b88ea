// What the calendar sync services share over the tracker base. Each pulls its own way (a change listing
// or a window of events), so the tracker pull's hooks are closed here; the tokens live with the calendar
// services, so there is no credential to read; unscheduling deletes the event.
//
// A deleted or unscheduled task removes its event only when this app created it; any other event (a
// meeting the user owns) stays: its task is unlinked here and the event remembered (DeletedRemoteEvents,
// in the account it lives in, with its end), so the next pull does not bring the task back.
#pragma once

#include "app/services/integrations/deleted_remote_events.h"
#include "app/services/integrations/task_sync_service_base.h"

namespace tovra {

class CalendarSyncServiceBase : public TaskSyncServiceBase {
 public:
  Task<models::Task> pushUnscheduledTask(models::Task task, std::optional<DateTime> formerEnd) override;
  Task<void> pushDeletedTask(models::Task task) override;

 protected:
  using TaskSyncServiceBase::TaskSyncServiceBase;

  Task<std::optional<std::string>> _credential() final;
  Unschedule _unscheduleKind() const final { return Unschedule::deleteItem; }
  Task<PullOutcome> _pull() override = 0;

  // The provider id while the two-way switch `enabledKey` is on (the single-connection calendars), else none.
  std::optional<std::string> _targetWhileOn(const char* enabledKey) const;
  // The key the kept events of the account a linked task's event lives in are filed under: "" (the
  // shared list) for a calendar of one connection.
  virtual std::string _accountOf(const models::Task&) const { return std::string(); }
  // The events kept from coming back as tasks under that account key.
  DeletedRemoteEvents _keptEvents(const std::string& accountKey) const;
  // A new scheduled task of `userId` for a remote event, made now; not yet linked nor stored.
  models::Task _newEventTask(std::optional<std::string> userId, std::string title, DateTime start, DateTime end) const;

 private:
  Task<RemoteFetch> _fetchItems(std::string credential, std::string target) final;
  bool _isDone(const RemoteItem&) const final { return false; }
  std::optional<DateTime> _modifiedAt(const RemoteItem&) const final { return std::nullopt; }
  std::optional<models::Task> _applyItem(models::Task, const RemoteItem&) const final { return std::nullopt; }
};

}  // namespace tovra
