#include "app/services/calendar/calendar_drag_math.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/core/time/wall_clock.h"
#include "app/models/task_estimate.h"

namespace tovra::calendar_drag {

std::int64_t snapMinutes(double pixels) { return static_cast<std::int64_t>(std::round(pixels / 5.0)) * 5; }

DateTime movedStart(const DateTime& oldStart, const DateTime& day, std::int64_t dragMinutes) {
  const CivilFields f = oldStart.toLocal().fields();
  const CivilFields d = day.toLocal().fields();
  const std::int64_t from = f.hour * 60 + f.minute;
  const std::int64_t k = std::clamp<std::int64_t>(from + dragMinutes, 0, kLatestStartMinute);
  // Within its own day the start moves from where it is: a block in the second run of a repeated hour
  // that moves by 0 stays in that run.
  if (f.year == d.year && f.month == d.month && f.day == d.day) {
    const auto intoMinute = std::chrono::seconds(f.second) + std::chrono::milliseconds(f.millisecond) +
                            std::chrono::microseconds(f.microsecond);
    return wall_clock::plusMinutes(oldStart.toLocal() - intoMinute, k - from);
  }
  return wall_clock::atMinute(day, k);
}

DateTime dropStart(const DateTime& day, double y) {
  // The last half pixel rounds to 1440, which is the next day's midnight.
  return wall_clock::atMinute(day, std::clamp<std::int64_t>(std::llround(y), 0, kLastMinute));
}

DateTime movedBy(const DateTime& time, std::int64_t dragMinutes) { return wall_clock::plusMinutes(time, dragMinutes); }

DateTime movedEnd(const DateTime& start, const DateTime& end, std::int64_t dragMinutes) {
  return movedBy(start, dragMinutes) + (end - start);
}

std::int64_t copyMinutes(const models::Task& task) {
  return models::boundedEstimate(task.estimatedDurationMinutes).value_or(kCopyMinutes);
}

std::int64_t resizeMinutes(double dy, std::int64_t windowMinutes) {
  const std::int64_t lower = kShortestMinutes - windowMinutes;
  if (lower > kLongestResizeMinutes) return lower;
  return std::clamp(snapMinutes(dy), lower, kLongestResizeMinutes);
}

DateTime resizedEnd(const DateTime& end, std::int64_t minutes) { return wall_clock::plusMinutes(end, minutes); }

std::int64_t windowMinutes(const DateTime& start, const DateTime& end) { return wall_clock::minutesBetween(start, end); }

}  // namespace tovra::calendar_drag
