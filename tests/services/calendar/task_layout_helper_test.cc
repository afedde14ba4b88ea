// The day column layout: clusters of overlapping tasks, first-fit columns, one column count per cluster.
#include "app/services/calendar/task_layout_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace tovra {
namespace {

using models::Task;

Task at(const char* id, int startHour, int startMinute, int endHour, int endMinute) {
  return Task{.id = id, .title = id, .status = "scheduled",
              .scheduledStart = DateTime::local(2026, 3, 5, startHour, startMinute),
              .scheduledEnd = DateTime::local(2026, 3, 5, endHour, endMinute)};
}

// (id, column, column count) per slot, in result order.
using Placed = std::vector<std::tuple<std::string, int, int>>;

Placed placed(const std::vector<Task>& tasks) {
  Placed out;
  for (const TaskColumnSlot& slot : TaskLayoutHelper::layout(DateTime::local(2026, 3, 5), tasks))
    out.emplace_back(*slot.task.id, slot.column, slot.columnCount);
  return out;
}

TEST(TaskLayoutHelper, ClustersOverlapsAndPlacesEachTaskInTheFirstFreeColumn) {
  Task startOnly{.id = "start-only", .title = "s", .scheduledStart = DateTime::local(2026, 3, 5, 9, 0)};
  Task endOnly{.id = "end-only", .title = "e", .scheduledEnd = DateTime::local(2026, 3, 5, 9, 0)};
  struct Case { const char* name; std::vector<Task> tasks; Placed want; };
  const Case cases[] = {
      {"two overlapping", {at("a", 9, 0, 10, 0), at("b", 9, 30, 10, 30)}, {{"a", 0, 2}, {"b", 1, 2}}},
      {"third joins before the cluster's end and reuses column 0",
       {at("c", 10, 0, 11, 0), at("a", 9, 0, 10, 0), at("b", 9, 30, 10, 30)},
       {{"a", 0, 2}, {"b", 1, 2}, {"c", 0, 2}}},
      {"touching tasks are two clusters", {at("a", 9, 0, 10, 0), at("b", 10, 0, 11, 0)}, {{"a", 0, 1}, {"b", 0, 1}}},
      {"short tasks share the second column beside a long one",
       {at("long", 9, 0, 12, 0), at("x", 9, 15, 9, 30), at("y", 10, 0, 10, 30)},
       {{"long", 0, 2}, {"x", 1, 2}, {"y", 1, 2}}},
      {"equal starts: the earlier end takes the lower column",
       {at("late-end", 9, 0, 11, 0), at("early-end", 9, 0, 10, 0)},
       {{"early-end", 0, 2}, {"late-end", 1, 2}}},
      {"partial windows give no slot", {startOnly, endOnly, at("a", 9, 0, 10, 0)}, {{"a", 0, 1}}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(placed(c.tasks), c.want) << c.name;
}

}  // namespace
}  // namespace tovra
