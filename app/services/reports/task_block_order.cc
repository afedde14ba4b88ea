#include "app/services/reports/task_block_order.h"

#include <algorithm>

namespace tovra::task_block_order {

std::vector<models::Task> sorted(std::vector<models::Task> tasks) {
  std::stable_sort(tasks.begin(), tasks.end(), [](const models::Task& a, const models::Task& b) {
    if (!a.scheduledStart || !b.scheduledStart) return a.scheduledStart.has_value() && !b.scheduledStart.has_value();
    return *a.scheduledStart < *b.scheduledStart;
  });
  return tasks;
}

int completedCount(const std::vector<models::Task>& tasks) {
  return static_cast<int>(std::count_if(tasks.begin(), tasks.end(), [](const models::Task& t) {
    return t.statusEnum() == models::TaskStatus::completed;
  }));
}

}  // namespace tovra::task_block_order
