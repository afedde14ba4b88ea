#include "app/core/time/wall_clock.h"

#include <algorithm>
#include <chrono>

namespace tovra::wall_clock {

namespace {

// `time` on the local wall clock, as microseconds of a UTC-like axis: differences are wall-clock time.
std::int64_t wallMicros(const DateTime& time) {
  const DateTime local = time.toLocal();
  return local.microsecondsSinceEpoch() + local.timeZoneOffset().count();
}

// Wall 00:00 of `midnight`'s local date on the same axis. Where the clocks jump at midnight the day's
// first instant reads 01:00, and counting from it would put the whole day an hour above its labels.
std::int64_t wallMidnightMicros(const DateTime& midnight) {
  const CivilFields f = midnight.toLocal().fields();
  return DateTime::utc(f.year, f.month, f.day).microsecondsSinceEpoch();
}

}  // namespace

double minutesAfterMidnight(const DateTime& midnight, const DateTime& time) {
  const std::int64_t millis = (wallMicros(time) - wallMidnightMicros(midnight)) / 1000;  // whole milliseconds, towards zero
  return std::clamp(static_cast<double>(millis) / 60000.0, 0.0, 1440.0);
}

double minutesIntoDay(const DateTime& day, const DateTime& time) {
  const CivilFields f = day.fields();
  return minutesAfterMidnight(DateTime::local(f.year, f.month, f.day), time);
}

DateTime atMinute(const DateTime& day, std::int64_t minutes) {
  const CivilFields f = day.toLocal().fields();
  return DateTime::local(f.year, f.month, f.day, 0, static_cast<int>(minutes));
}

std::optional<DateTime> shownAt(const DateTime& day, std::int64_t minutes) {
  const DateTime time = atMinute(day, minutes);
  // A skipped minute resolves to one after the jump, which the wall clock reads as a later minute.
  if (minutesIntoDay(day.toLocal(), time) != static_cast<double>(minutes)) return std::nullopt;
  return time;
}

DateTime plusMinutes(const DateTime& time, std::int64_t minutes) {
  if (minutes == 0) return time;
  const CivilFields f = time.toLocal().fields();
  const DateTime moved = DateTime::local(f.year, f.month, f.day, f.hour, f.minute + static_cast<int>(minutes), f.second,
                                         f.millisecond, f.microsecond);
  return time.isUtc() ? moved.toUtc() : moved;
}

std::int64_t minutesBetween(const DateTime& start, const DateTime& end) {
  return (wallMicros(end) - wallMicros(start)) / 60'000'000;
}

}  // namespace tovra::wall_clock
