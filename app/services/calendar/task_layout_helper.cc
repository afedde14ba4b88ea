#include "app/services/calendar/task_layout_helper.h"

#include <algorithm>

#include "app/core/time/wall_clock.h"

namespace tovra {

namespace {

// A task as its column draws it: wall-clock minutes of the day, as the blocks and hour labels are.
struct Drawn {
  const models::Task* task;
  double top;
  double bottom;
};

// First fit: each task into the lowest column whose last task ended by its start.
void closeCluster(const std::vector<Drawn>& cluster, std::vector<TaskColumnSlot>& out) {
  std::vector<double> columnEnds;
  std::vector<int> columns;
  for (const Drawn& drawn : cluster) {
    int column = 0;
    while (column < static_cast<int>(columnEnds.size()) && columnEnds[column] > drawn.top) ++column;
    if (column == static_cast<int>(columnEnds.size()))
      columnEnds.push_back(drawn.bottom);
    else
      columnEnds[column] = drawn.bottom;
    columns.push_back(column);
  }
  const int count = static_cast<int>(columnEnds.size());
  for (std::size_t i = 0; i < cluster.size(); ++i) out.push_back(TaskColumnSlot{*cluster[i].task, columns[i], count});
}

}  // namespace

std::vector<TaskColumnSlot> TaskLayoutHelper::layout(const DateTime& day, const std::vector<models::Task>& tasks) {
  std::vector<Drawn> sorted;
  for (const models::Task& task : tasks)
    if (task.scheduledStart && task.scheduledEnd)
      sorted.push_back({&task, wall_clock::minutesIntoDay(day, *task.scheduledStart),
                        wall_clock::minutesIntoDay(day, *task.scheduledEnd)});
  std::stable_sort(sorted.begin(), sorted.end(), [](const Drawn& a, const Drawn& b) {
    if (a.top != b.top) return a.top < b.top;
    return a.bottom < b.bottom;
  });

  std::vector<TaskColumnSlot> out;
  std::vector<Drawn> cluster;
  double clusterEnd = 0;
  for (const Drawn& drawn : sorted) {
    if (!cluster.empty() && drawn.top >= clusterEnd) {
      closeCluster(cluster, out);
      cluster.clear();
    }
    if (cluster.empty() || drawn.bottom > clusterEnd) clusterEnd = drawn.bottom;
    cluster.push_back(drawn);
  }
  if (!cluster.empty()) closeCluster(cluster, out);
  return out;
}

}  // namespace tovra
