// TaskLayoutHelper: places the scheduled tasks of one day column side by side where they overlap.
//
// Tasks are sorted by start, then end, and walked into clusters of overlapping time; inside a cluster
// each task takes the lowest column free at its start (first fit), and every task of the cluster shares
// the cluster's column count. Touching tasks (one ends as the next starts) do not overlap.
//
// Times are taken as the column draws them, in wall-clock minutes of its day: in an hour the clocks
// repeat, two tasks an hour apart in real time are drawn over each other and so share the width.
#pragma once

#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/task.h"

namespace tovra {

// One laid-out task: its column from 0 and its cluster's column count (at least 1).
struct TaskColumnSlot {
  models::Task task;
  int column = 0;
  int columnCount = 1;
};

class TaskLayoutHelper {
 public:
  // The tasks of `day`'s column. Tasks without a start or an end get no slot. Slots come cluster after
  // cluster, in sorted order.
  static std::vector<TaskColumnSlot> layout(const DateTime& day, const std::vector<models::Task>& tasks);
};

}  // namespace tovra
