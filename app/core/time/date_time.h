// DateTime: an instant (microseconds since the Unix epoch) plus a flag saying whether its calendar
// fields are read in UTC or in the local time zone of the C library (TZ).
//
// Local conversion goes through localtime_r only. Turning local wall-clock fields into an instant is
// done here rather than with mktime, because glibc's mktime resolves a repeated hour from a
// process-wide cache of the last offset it saw, so the same call could give different answers. The
// rules, fixed:
//   - a wall-clock time that happens twice (clocks set back) is the earlier instant, still on the
//     offset in force before the change (01:30 on the New York fall-back day is 01:30 EDT);
//   - a wall-clock time that does not exist (clocks set forward) is read with the offset in force
//     before the change, so it lands as far after the jump as it was after the old hour
//     (02:30 on the Berlin spring-forward day is 03:30 CEST).
// Fields out of range are carried over, as in "month 13 is January of the next year" or "day 0 is the
// last day of the month before".
//
// Equality (==) compares the instant and the UTC flag; ordering (<, <=, ...) compares instants only,
// so two values can be equivalent without being equal. isAtSameMomentAs compares instants.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace tovra {

// Calendar fields of a DateTime, in its own zone (UTC or local).
struct CivilFields {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int microsecond = 0;  // 0..999, beyond the millisecond
  int weekday = 4;      // 1 = Monday .. 7 = Sunday
};

class DateTime {
 public:
  using Duration = std::chrono::microseconds;

  // The Unix epoch, UTC.
  constexpr DateTime() noexcept = default;

  static constexpr DateTime fromMicrosecondsSinceEpoch(std::int64_t micros, bool isUtc = false) noexcept {
    return DateTime(micros, isUtc);
  }
  static constexpr DateTime fromMillisecondsSinceEpoch(std::int64_t millis, bool isUtc = false) noexcept {
    return DateTime(millis * 1000, isUtc);
  }
  // From wall-clock fields in the local zone (see the rules above for repeated and missing hours).
  static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0, int microsecond = 0);
  // From calendar fields in UTC.
  static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                      int millisecond = 0, int microsecond = 0);

  // The current time of the current Scheduler, local.
  static DateTime now();

  // Lenient ISO-8601: "2024-03-05" (local midnight), "2024-03-05T09:07", "2024-03-05 09:07:03.5",
  // fractions of any length (only the first six digits count), the basic forms without separators,
  // and "Z" or an offset (+HH:MM, +HHMM, +HH, or the same with "-"), which make a UTC value for that
  // instant. Without "Z" or offset the value is local with the fields as written. Fields out of their
  // range (month 13, 25:00, 30 February) are rejected; 24:00:00 is the next midnight.
  static std::optional<DateTime> tryParse(std::string_view text);

  std::int64_t microsecondsSinceEpoch() const noexcept { return _micros; }
  // Rounded towards minus infinity.
  std::int64_t millisecondsSinceEpoch() const noexcept;
  bool isUtc() const noexcept { return _isUtc; }

  DateTime toUtc() const noexcept { return DateTime(_micros, true); }
  DateTime toLocal() const noexcept { return DateTime(_micros, false); }

  // Calendar fields in this value's zone. Each accessor converts anew; take fields() once when several
  // are needed.
  CivilFields fields() const;
  int year() const { return fields().year; }
  int month() const { return fields().month; }
  int day() const { return fields().day; }
  int hour() const { return fields().hour; }
  int minute() const { return fields().minute; }
  int second() const { return fields().second; }
  int millisecond() const { return fields().millisecond; }
  int microsecond() const { return fields().microsecond; }
  int weekday() const { return fields().weekday; }

  // Offset of this value's zone from UTC at this instant (zero for UTC values).
  Duration timeZoneOffset() const;

  // Local midnight of the local calendar day this instant falls on.
  DateTime startOfLocalDay() const;
  // Local midnight of the local calendar day after it: where that day ends, 23, 24 or 25 hours on (not
  // startOfLocalDay().addDays(1), which keeps a 01:00 start where the clocks jump at midnight).
  DateTime startOfNextLocalDay() const;
  // The same wall-clock time `days` calendar days later (in this value's zone); across a DST change
  // this is not a multiple of 24 hours.
  DateTime addDays(int days) const;

  // "2024-03-05T09:07:03.000", microseconds only when not zero, "Z" only for UTC values.
  std::string toIso8601String() const;

  bool isAtSameMomentAs(const DateTime& other) const noexcept { return _micros == other._micros; }

  // Like construction from far fields, these stop at the ends of the range instead of wrapping.
  friend constexpr DateTime operator+(DateTime t, Duration d) noexcept {
    return DateTime(_sum(t._micros, d.count()), t._isUtc);
  }
  friend constexpr DateTime operator-(DateTime t, Duration d) noexcept {
    return DateTime(_difference(t._micros, d.count()), t._isUtc);
  }
  friend constexpr Duration operator-(DateTime a, DateTime b) noexcept {
    return Duration(_difference(a._micros, b._micros));
  }
  DateTime& operator+=(Duration d) noexcept {
    _micros = _sum(_micros, d.count());
    return *this;
  }
  DateTime& operator-=(Duration d) noexcept {
    _micros = _difference(_micros, d.count());
    return *this;
  }

  friend constexpr bool operator==(const DateTime&, const DateTime&) noexcept = default;
  friend constexpr std::weak_ordering operator<=>(const DateTime& a, const DateTime& b) noexcept {
    return a._micros <=> b._micros;
  }

 private:
  constexpr DateTime(std::int64_t micros, bool isUtc) noexcept : _micros(micros), _isUtc(isUtc) {}

  static constexpr std::int64_t _sum(std::int64_t a, std::int64_t b) noexcept {
    std::int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out))
      return b < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return out;
  }
  static constexpr std::int64_t _difference(std::int64_t a, std::int64_t b) noexcept {
    std::int64_t out = 0;
    if (__builtin_sub_overflow(a, b, &out))
      return b > 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return out;
  }

  std::int64_t _micros = 0;
  bool _isUtc = true;
};

// For test failure messages and logs: the ISO-8601 text.
std::ostream& operator<<(std::ostream& out, const DateTime& t);

namespace civil {
// Days since 1970-01-01 of a proleptic Gregorian date; month and day may be out of range and carry.
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) noexcept;
int daysInMonth(int year, int month) noexcept;
}  // namespace civil

}  // namespace tovra
