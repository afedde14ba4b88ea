// TrayMenuData: one snapshot of what the tray shows, taken at each refresh, and the tasks derived from
// it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/task.h"

namespace tovra {

struct TrayMenuData {
  bool isTracking = false;
  // False until the first-run flow is done: it sets the storage choice that tracked time is kept under.
  bool canStartTracking = true;
  std::vector<models::Task> tasks;  // today's scheduled tasks, as read
  DateTime now;                     // local
  std::int64_t trackedSecondsToday = 0;
  double focusScore = 0;  // 0..100

  // Tasks with an id that are not completed, by scheduled start (none counts as `now`).
  std::vector<models::Task> openTasks() const;
  // The first open task whose window holds `now` (start <= now < end).
  std::optional<models::Task> currentTask() const;
  // The first open task that starts after `now`.
  std::optional<models::Task> nextTask() const;
};

}  // namespace tovra
