// What the calendar's month grid and year heat map show: weeks from Sunday, the tasks of each day of
// the month as at most three pills and a count of the rest, and the tint of a day by tracked time.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "app/models/task.h"

namespace tovra::month_grid {

inline constexpr int kPillCount = 3;

// Blank cells before the first of the month: its weekday with Sunday 0 … Saturday 6.
int leadingBlanks(int year, int month);
// ceil((blanks + days) / 7): 4 to 6.
int rowCount(int year, int month);

// One day cell's tasks: the first three by start, and how many more there are.
struct DayTasks {
  std::vector<models::Task> pills;
  int more = 0;
};
// Per day of the month, the tasks that start in that year and month, ordered by start.
std::map<int, DayTasks> tasksByDay(const std::vector<models::Task>& tasks, int year, int month);

// The heat-map alpha of a day with `seconds` tracked, when the busiest day has `maxSeconds`: 0.12 +
// 0.68 × share; none (no tint) for a day without tracked time or an empty year.
std::optional<double> heatAlpha(std::int64_t seconds, std::int64_t maxSeconds);

}  // namespace tovra::month_grid
