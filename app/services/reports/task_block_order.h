// The reports' task card: its tasks in order and its two counts.
#pragma once

#include <vector>

#include "app/models/task.h"

namespace tovra::task_block_order {

// By scheduled start, earliest first; tasks without a start after all others, in their given order.
std::vector<models::Task> sorted(std::vector<models::Task> tasks);
int completedCount(const std::vector<models::Task>& tasks);

}  // namespace tovra::task_block_order
