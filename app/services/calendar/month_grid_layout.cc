#include "app/services/calendar/month_grid_layout.h"

#include <algorithm>

#include "app/core/time/date_time.h"

namespace tovra::month_grid {

int leadingBlanks(int year, int month) {
  // 1970-01-01 was a Thursday (4, counting from Sunday 0).
  const auto days = civil::daysFromCivil(year, month, 1);
  return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

int rowCount(int year, int month) {
  const int cells = leadingBlanks(year, month) + civil::daysInMonth(year, month);
  return (cells + 6) / 7;
}

std::map<int, DayTasks> tasksByDay(const std::vector<models::Task>& tasks, int year, int month) {
  std::map<int, std::vector<models::Task>> byDay;
  for (const auto& task : tasks) {
    if (!task.scheduledStart) continue;
    const CivilFields f = task.scheduledStart->toLocal().fields();
    if (f.year == year && f.month == month) byDay[f.day].push_back(task);
  }
  std::map<int, DayTasks> out;
  for (auto& [day, list] : byDay) {
    std::stable_sort(list.begin(), list.end(),
                     [](const models::Task& a, const models::Task& b) { return *a.scheduledStart < *b.scheduledStart; });
    DayTasks& cell = out[day];
    const auto shown = std::min<std::size_t>(list.size(), kPillCount);
    cell.pills.assign(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(shown));
    cell.more = static_cast<int>(list.size() - shown);
  }
  return out;
}

std::optional<double> heatAlpha(std::int64_t seconds, std::int64_t maxSeconds) {
  if (maxSeconds < 1 || seconds <= 0) return std::nullopt;
  return 0.12 + 0.68 * static_cast<double>(seconds) / static_cast<double>(maxSeconds);
}

}  // namespace tovra::month_grid
