// TaskSyncIntegration: what every two-way sync service offers TaskService and its coordinator.
//
// A push gets the task as TaskService just stored it and gives back either exactly that task (nothing
// to do, not linked here, no target, a failed request) or the re-linked or unlinked task as the service
// stored it. A pull writes the changed tasks itself. Outside failures (no connection, a failed status)
// are absorbed; anything else thrown (an unreadable reply) reaches the caller.
#pragma once

#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/core/time/date_time.h"
#include "app/models/task.h"
#include "app/services/tasks/pull_outcome.h"

namespace tovra {

class TaskSyncIntegration {
 public:
  virtual ~TaskSyncIntegration() = default;

  // The fixed provider id of its catalogue row, as linked tasks keep it.
  virtual std::string providerId() const = 0;
  // After the task was scheduled, rescheduled, renamed or made as a scheduled copy.
  virtual Task<models::Task> pushScheduledTask(models::Task task) = 0;
  // After the task went back to the backlog (no window). `formerEnd`: where the window it had ended, if
  // it had one (a calendar that keeps the event remembers it until then).
  virtual Task<models::Task> pushUnscheduledTask(models::Task task, std::optional<DateTime> formerEnd) = 0;
  // Before the task is deleted locally; its outcome changes nothing there.
  virtual Task<void> pushDeletedTask(models::Task task) = 0;
  // Brings remote changes into the store.
  virtual Task<PullOutcome> pullRemoteChanges() = 0;
};

// Mirrors completing and reopening. Implemented only by the services that can show it.
class TaskCompletionSync {
 public:
  virtual ~TaskCompletionSync() = default;
  virtual Task<models::Task> pushCompletionChange(models::Task task) = 0;
};

}  // namespace tovra
