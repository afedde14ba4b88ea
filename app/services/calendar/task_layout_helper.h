// TaskLayoutHelper: places the scheduled tasks of one day column side by side where they overlap.
//
// Tasks are sorted by start, then end, and walked into clusters of overlapping time; inside a cluster
// each task takes the lowest column free at its start (first fit), and every task of the cluster shares
// the cluster's column count. Touching tasks (one ends as the next starts) do not overlap.
#pragma once

#include <vector>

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
  // Tasks without a start or an end get no slot. Slots come cluster after cluster, in sorted order.
  static std::vector<TaskColumnSlot> layout(const std::vector<models::Task>& tasks);
};

}  // namespace tovra
