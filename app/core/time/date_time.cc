#include "app/core/time/date_time.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <limits>
#include <ostream>

#include "app/core/async/scheduler.h"
#include "app/core/time/four_digit_year.h"

namespace tovra {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;

constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) noexcept {
  std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
constexpr std::int64_t floorMod(std::int64_t a, std::int64_t b) noexcept { return a - floorDiv(a, b) * b; }

// Howard Hinnant's days <-> civil algorithms (proleptic Gregorian, any year).
struct YearMonthDay {
  std::int64_t year;
  int month;
  int day;
};

YearMonthDay civilFromDays(std::int64_t z) noexcept {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// 1 = Monday .. 7 = Sunday. Day 0 (1970-01-01) was a Thursday.
int weekdayFromDays(std::int64_t z) noexcept { return static_cast<int>(floorMod(z + 3, 7)) + 1; }

std::int64_t systemOffsetAt(std::int64_t utcSeconds) {
  const time_t t = static_cast<time_t>(utcSeconds);
  struct tm tm {};
  if (localtime_r(&t, &tm) == nullptr) return 0;
  return tm.tm_gmtoff;
}

// The local zone's offsets from UTC.
//
// localtime_r takes a process-wide lock and walks the zone's rules, and a frame of the dashboard asks
// tens of thousands of times. An aligned hour whose first and last second have the same offset has it
// throughout (no zone changes twice within an hour), so it is remembered per thread. localtime_r reads
// a new zone only at tzset(), which also sets the zone's names and standard offset: those tell that
// the zone changed (reading TZ here instead would race with setenv on other threads).
class LocalOffsets {
 public:
  // This thread's, checked against the current zone once per conversion.
  static LocalOffsets& current() {
    thread_local LocalOffsets offsets;
    const Zone zone{tzname[0], tzname[1], timezone, daylight};
    if (zone != offsets._zone) {
      offsets._zone = zone;
      offsets._hours.fill(Hour{});
    }
    return offsets;
  }

  // In seconds, at `utcSeconds`.
  std::int64_t at(std::int64_t utcSeconds) {
    const std::int64_t index = floorDiv(utcSeconds, 3600);
    Hour& slot = _hours[static_cast<std::size_t>(floorMod(index, static_cast<std::int64_t>(_hours.size())))];
    if (slot.index == index) return slot.offset;
    const std::int64_t first = systemOffsetAt(index * 3600);
    if (systemOffsetAt(index * 3600 + 3599) != first) return systemOffsetAt(utcSeconds);  // changes within it
    slot = Hour{index, first};
    return first;
  }

 private:
  struct Hour {
    std::int64_t index = std::numeric_limits<std::int64_t>::min();
    std::int64_t offset = 0;
  };
  struct Zone {
    const char* standardName = nullptr;
    const char* summerName = nullptr;
    long standardOffset = 0;
    int hasSummer = -1;
    bool operator==(const Zone&) const = default;
  };
  Zone _zone;
  std::array<Hour, 64> _hours;
};

// Wall-clock seconds (fields read as if UTC) -> UTC seconds, with the fixed rules of the header for
// repeated and missing hours. No real zone changes its offset twice within two days, so the offsets
// a day before and a day after are the only candidates.
std::int64_t utcSecondsFromLocalWall(std::int64_t wall) {
  LocalOffsets& offsets = LocalOffsets::current();
  const std::int64_t before = offsets.at(wall - kSecondsPerDay);
  const std::int64_t after = offsets.at(wall + kSecondsPerDay);
  const bool beforeFits = offsets.at(wall - before) == before;
  const bool afterFits = offsets.at(wall - after) == after;
  if (beforeFits && afterFits) return std::min(wall - before, wall - after);  // repeated: the earlier
  if (afterFits) return wall - after;
  return wall - before;  // fits, or missing: read with the offset before the change
}

// Every int field set fits: days stay below 2^40, seconds below 2^57.
std::int64_t wallSeconds(std::int64_t year, std::int64_t month, std::int64_t day, int hour, int minute, int second) {
  return civil::daysFromCivil(year, month, day) * kSecondsPerDay + std::int64_t{hour} * 3600 +
         std::int64_t{minute} * 60 + second;
}

std::int64_t saturated(bool negative) {
  return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out)) return saturated(b < 0);
  return out;
}

// seconds * 10^6 + sub, stopping at the ends of the range.
std::int64_t microsFrom(std::int64_t seconds, std::int64_t sub) {
  std::int64_t micros = 0;
  if (__builtin_mul_overflow(seconds, kMicrosPerSecond, &micros)) return saturated(seconds < 0);
  std::int64_t out = 0;
  if (__builtin_add_overflow(micros, sub, &out)) return saturated(sub < 0);
  return out;
}

std::int64_t localMicros(std::int64_t wall, std::int64_t sub) {
  return microsFrom(utcSecondsFromLocalWall(wall + floorDiv(sub, kMicrosPerSecond)), floorMod(sub, kMicrosPerSecond));
}

CivilFields fieldsFromWall(std::int64_t wallMicros) {
  constexpr std::int64_t kMicrosPerDay = kSecondsPerDay * kMicrosPerSecond;
  const std::int64_t days = floorDiv(wallMicros, kMicrosPerDay);
  // From the remainder: days * kMicrosPerDay itself overflows at the ends of the range.
  const std::int64_t remainder = wallMicros % kMicrosPerDay;
  const std::int64_t inDay = remainder < 0 ? remainder + kMicrosPerDay : remainder;
  const YearMonthDay ymd = civilFromDays(days);
  const std::int64_t secondOfDay = inDay / kMicrosPerSecond;
  const std::int64_t sub = inDay % kMicrosPerSecond;
  CivilFields f;
  f.year = static_cast<int>(ymd.year);
  f.month = ymd.month;
  f.day = ymd.day;
  f.hour = static_cast<int>(secondOfDay / 3600);
  f.minute = static_cast<int>(secondOfDay / 60 % 60);
  f.second = static_cast<int>(secondOfDay % 60);
  f.millisecond = static_cast<int>(sub / 1000);
  f.microsecond = static_cast<int>(sub % 1000);
  f.weekday = weekdayFromDays(days);
  return f;
}

// ---- ISO-8601 parsing -------------------------------------------------------------------------

struct Cursor {
  std::string_view s;
  size_t i = 0;

  bool atEnd() const { return i >= s.size(); }
  bool peekIs(char c) const { return i < s.size() && s[i] == c; }
  bool take(char c) {
    if (!peekIs(c)) return false;
    ++i;
    return true;
  }
  bool peekDigit(size_t ahead = 0) const { return i + ahead < s.size() && s[i + ahead] >= '0' && s[i + ahead] <= '9'; }
  // Exactly two digits.
  std::optional<int> twoDigits() {
    if (!peekDigit(0) || !peekDigit(1)) return std::nullopt;
    const int v = (s[i] - '0') * 10 + (s[i + 1] - '0');
    i += 2;
    return v;
  }
};

struct ParsedFields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int fractionMicros = 0;
  bool hasZone = false;
  int offsetSeconds = 0;
};

// Everything after the year: [-]MM[-]DD, then optionally [T ]HH[[:]MM[[:]SS[(.|,)fraction]]][zone].
bool parseAfterYear(Cursor c, ParsedFields& out) {
  c.take('-');
  auto month = c.twoDigits();
  if (!month) return false;
  c.take('-');
  auto day = c.twoDigits();
  if (!day) return false;
  out.month = *month;
  out.day = *day;
  if (c.atEnd()) return true;

  if (!(c.take('T') || c.take('t') || c.take(' '))) return false;
  auto hour = c.twoDigits();
  if (!hour) return false;
  out.hour = *hour;

  // Minutes and seconds, each with an optional colon; a colon must be followed by the field.
  auto optionalField = [&c](int& into) -> std::optional<bool> {
    Cursor probe = c;
    const bool colon = probe.take(':');
    if (!probe.peekDigit(0)) return colon ? std::optional<bool>() : std::optional<bool>(false);
    auto v = probe.twoDigits();
    if (!v) return std::nullopt;
    into = *v;
    c = probe;
    return true;
  };
  auto hasMinute = optionalField(out.minute);
  if (!hasMinute) return false;
  if (*hasMinute) {
    auto hasSecond = optionalField(out.second);
    if (!hasSecond) return false;
    if (*hasSecond && (c.peekIs('.') || c.peekIs(','))) {
      ++c.i;
      if (!c.peekDigit()) return false;
      int digits = 0;
      int micros = 0;
      while (c.peekDigit()) {
        if (digits < 6) {
          micros = micros * 10 + (c.s[c.i] - '0');
          ++digits;
        }
        ++c.i;
      }
      for (; digits < 6; ++digits) micros *= 10;
      out.fractionMicros = micros;
    }
  }

  if (c.atEnd()) return true;
  c.take(' ');
  if (c.take('Z') || c.take('z')) {
    out.hasZone = true;
    return c.atEnd();
  }
  const bool plus = c.peekIs('+');
  if (!plus && !c.peekIs('-')) return false;
  ++c.i;
  auto offHours = c.twoDigits();
  if (!offHours) return false;
  int offMinutes = 0;
  if (!c.atEnd()) {
    c.take(':');
    auto m = c.twoDigits();
    if (!m) return false;
    offMinutes = *m;
  }
  if (!c.atEnd() || *offHours > 23 || offMinutes > 59) return false;
  out.hasZone = true;
  out.offsetSeconds = (plus ? 1 : -1) * (*offHours * 3600 + offMinutes * 60);
  return true;
}

bool fieldsInRange(const ParsedFields& p) {
  if (p.month < 1 || p.month > 12) return false;
  if (p.day < 1 || p.day > civil::daysInMonth(p.year, p.month)) return false;
  if (p.hour == 24) return p.minute == 0 && p.second == 0 && p.fractionMicros == 0;
  return p.hour <= 23 && p.minute <= 59 && p.second <= 59;
}

// Callers pass magnitudes (never negative). Written by hand: snprintf cost a day's rebuild more than
// the rest of its key building.
void appendPadded(std::string& out, std::int64_t value, int width) {
  char buf[24];
  int at = sizeof buf;
  auto rest = static_cast<std::uint64_t>(value < 0 ? 0 : value);
  do {
    buf[--at] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  while (static_cast<int>(sizeof buf) - at < width) buf[--at] = '0';
  out.append(buf + at, sizeof buf - at);
}

}  // namespace

namespace civil {

std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) noexcept {
  year += floorDiv(month - 1, 12);
  month = floorMod(month - 1, 12) + 1;
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5;  // first of the month
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + (day - 1);
}

int daysInMonth(int year, int month) noexcept {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return kDays[(month - 1) % 12];
}

}  // namespace civil

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second, int millisecond,
                         int microsecond) {
  const std::int64_t sub = std::int64_t{millisecond} * 1000 + microsecond;
  return DateTime(localMicros(wallSeconds(year, month, day, hour, minute, second), sub), false);
}

DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       int microsecond) {
  const std::int64_t sub = std::int64_t{millisecond} * 1000 + microsecond;
  return DateTime(microsFrom(wallSeconds(year, month, day, hour, minute, second), sub), true);
}

DateTime DateTime::now() { return DateTime(Scheduler::current().nowMicros(), false); }

std::int64_t DateTime::millisecondsSinceEpoch() const noexcept { return floorDiv(_micros, 1000); }

DateTime::Duration DateTime::timeZoneOffset() const {
  if (_isUtc) return Duration(0);
  return Duration(LocalOffsets::current().at(floorDiv(_micros, kMicrosPerSecond)) * kMicrosPerSecond);
}

CivilFields DateTime::fields() const {
  return fieldsFromWall(saturatingAdd(_micros, timeZoneOffset().count()));
}

DateTime DateTime::startOfLocalDay() const {
  const CivilFields f = toLocal().fields();
  return local(f.year, f.month, f.day);
}

DateTime DateTime::startOfNextLocalDay() const {
  const CivilFields f = toLocal().fields();
  return local(f.year, f.month, f.day + 1);
}

DateTime DateTime::addDays(int days) const {
  if (_isUtc) return DateTime(saturatingAdd(_micros, microsFrom(std::int64_t{days} * kSecondsPerDay, 0)), true);
  const CivilFields f = fields();
  const std::int64_t sub = std::int64_t{f.millisecond} * 1000 + f.microsecond;
  return DateTime(localMicros(wallSeconds(f.year, f.month, std::int64_t{f.day} + days, f.hour, f.minute, f.second), sub),
                  false);
}

std::string DateTime::toIso8601String() const {
  const CivilFields f = fields();
  std::string out;
  out.reserve(32);
  if (f.year >= -9999 && f.year <= 9999) {
    if (f.year < 0) out += '-';
    appendPadded(out, f.year < 0 ? -std::int64_t{f.year} : f.year, 4);
  } else {
    out += f.year < 0 ? '-' : '+';
    appendPadded(out, f.year < 0 ? -std::int64_t{f.year} : f.year, 6);
  }
  out += '-';
  appendPadded(out, f.month, 2);
  out += '-';
  appendPadded(out, f.day, 2);
  out += 'T';
  appendPadded(out, f.hour, 2);
  out += ':';
  appendPadded(out, f.minute, 2);
  out += ':';
  appendPadded(out, f.second, 2);
  out += '.';
  appendPadded(out, f.millisecond, 3);
  if (f.microsecond != 0) appendPadded(out, f.microsecond, 3);
  if (_isUtc) out += 'Z';
  return out;
}

namespace {

std::optional<DateTime> parseIsoText(std::string_view text, bool fourDigitYear) {
  // The year takes 4 to 6 digits after an optional sign; in the basic form without "-" the split
  // between year and month is only known by trying, longest first.
  size_t start = 0;
  int sign = 1;
  if (!fourDigitYear && !text.empty() && (text[0] == '+' || text[0] == '-')) {
    sign = text[0] == '-' ? -1 : 1;
    start = 1;
  }
  size_t run = 0;
  while (start + run < text.size() && text[start + run] >= '0' && text[start + run] <= '9') ++run;
  for (size_t yearDigits = std::min<size_t>(run, fourDigitYear ? 4 : 6); yearDigits >= 4; --yearDigits) {
    ParsedFields p;
    int year = 0;
    for (size_t k = 0; k < yearDigits; ++k) year = year * 10 + (text[start + k] - '0');
    p.year = sign * year;
    if (!parseAfterYear(Cursor{text, start + yearDigits}, p) || !fieldsInRange(p)) continue;
    if (!p.hasZone) return DateTime::local(p.year, p.month, p.day, p.hour, p.minute, p.second, 0, p.fractionMicros);
    const std::int64_t seconds = wallSeconds(p.year, p.month, p.day, p.hour, p.minute, p.second) - p.offsetSeconds;
    return DateTime::fromMicrosecondsSinceEpoch(microsFrom(seconds, p.fractionMicros), true);
  }
  return std::nullopt;
}

}  // namespace

std::optional<DateTime> DateTime::tryParse(std::string_view text) { return parseIsoText(text, false); }

std::optional<DateTime> tryParseFourDigitYear(std::string_view text) { return parseIsoText(text, true); }

std::ostream& operator<<(std::ostream& out, const DateTime& t) { return out << t.toIso8601String(); }

}  // namespace tovra
