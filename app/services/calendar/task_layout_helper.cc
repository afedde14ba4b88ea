#include "app/services/calendar/task_layout_helper.h"

#include <algorithm>
#include <optional>

namespace tovra {

namespace {

// First fit: each task into the lowest column whose last task ended by its start.
void closeCluster(const std::vector<const models::Task*>& cluster, std::vector<TaskColumnSlot>& out) {
  std::vector<DateTime> columnEnds;
  std::vector<int> columns;
  for (const models::Task* task : cluster) {
    const DateTime start = *task->scheduledStart;
    int column = 0;
    while (column < static_cast<int>(columnEnds.size()) && columnEnds[column] > start) ++column;
    if (column == static_cast<int>(columnEnds.size()))
      columnEnds.push_back(*task->scheduledEnd);
    else
      columnEnds[column] = *task->scheduledEnd;
    columns.push_back(column);
  }
  const int count = static_cast<int>(columnEnds.size());
  for (std::size_t i = 0; i < cluster.size(); ++i) out.push_back(TaskColumnSlot{*cluster[i], columns[i], count});
}

}  // namespace

std::vector<TaskColumnSlot> TaskLayoutHelper::layout(const std::vector<models::Task>& tasks) {
  std::vector<const models::Task*> sorted;
  for (const models::Task& task : tasks)
    if (task.scheduledStart && task.scheduledEnd) sorted.push_back(&task);
  std::stable_sort(sorted.begin(), sorted.end(), [](const models::Task* a, const models::Task* b) {
    if (*a->scheduledStart != *b->scheduledStart) return *a->scheduledStart < *b->scheduledStart;
    return *a->scheduledEnd < *b->scheduledEnd;
  });

  std::vector<TaskColumnSlot> out;
  std::vector<const models::Task*> cluster;
  std::optional<DateTime> clusterEnd;
  for (const models::Task* task : sorted) {
    if (!cluster.empty() && *task->scheduledStart >= *clusterEnd) {
      closeCluster(cluster, out);
      cluster.clear();
    }
    if (cluster.empty()) {
      clusterEnd = *task->scheduledEnd;
    } else if (*task->scheduledEnd > *clusterEnd) {
      clusterEnd = *task->scheduledEnd;
    }
    cluster.push_back(task);
  }
  if (!cluster.empty()) closeCluster(cluster, out);
  return out;
}

}  // namespace tovra
