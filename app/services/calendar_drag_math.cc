#include "app/services/calendar_drag_math.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/models/task_estimate.h"

namespace tovra::calendar_drag {

std::int64_t snapMinutes(double pixels) { return static_cast<std::int64_t>(std::round(pixels / 5.0)) * 5; }

DateTime movedStart(const DateTime& oldStart, const DateTime& day, std::int64_t dragMinutes) {
  const CivilFields f = oldStart.toLocal().fields();
  const std::int64_t k = std::clamp<std::int64_t>(f.hour * 60 + f.minute + dragMinutes, 0, kLatestStartMinute);
  return day.toLocal().startOfLocalDay() + std::chrono::minutes(k);
}

DateTime dropStart(const DateTime& day, double y) {
  return day.toLocal().startOfLocalDay() + std::chrono::minutes(static_cast<std::int64_t>(std::round(y)));
}

std::int64_t copyMinutes(const models::Task& task) {
  return models::boundedEstimate(task.estimatedDurationMinutes).value_or(kCopyMinutes);
}

std::int64_t resizeMinutes(double dy, std::int64_t windowMinutes) {
  const std::int64_t lower = kShortestMinutes - windowMinutes;
  if (lower > kLongestResizeMinutes) return lower;
  return std::clamp(snapMinutes(dy), lower, kLongestResizeMinutes);
}

std::int64_t windowMinutes(const DateTime& start, const DateTime& end) {
  return std::chrono::duration_cast<std::chrono::minutes>(end - start).count();
}

}  // namespace tovra::calendar_drag
