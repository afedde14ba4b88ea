// TaskService: the one place through which tasks are written. Every query reads the whole local task
// table and filters in memory; the service keeps no state of its own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/time/date_time.h"
#include "app/models/task.h"

namespace tovra {

class AppRepository;

class TaskService {
 public:
  // The signed-in user's id, or none.
  using CurrentUserId = std::function<std::optional<std::string>()>;

  TaskService(std::shared_ptr<AppRepository> repository, CurrentUserId currentUserId);

  // Scheduled tasks whose window ended before today's local midnight go back to the backlog, window
  // kept; saved one at a time in store order and pushed nowhere. Gives the saved tasks.
  Task<std::vector<models::Task>> revertStaleScheduledTasks();
  // The stored tasks, in any status, whose scheduled window overlaps [from, to): both ends set, start
  // before `to` and end after `from`.
  Task<std::vector<models::Task>> getTasksInRange(DateTime from, DateTime to);

 private:
  std::shared_ptr<AppRepository> _repository;
  CurrentUserId _currentUserId;
};

}  // namespace tovra
