#include "app/core/time/date_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/virtual_scheduler.h"
#include "app/core/time/four_digit_year.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::minutes;
using std::chrono::seconds;
using testing::ScopedTimeZone;

constexpr std::int64_t kSecond = 1'000'000;

DateTime utcSeconds(std::int64_t s) { return DateTime::fromMicrosecondsSinceEpoch(s * kSecond, true); }

TEST(DateTimeIso, WritesMillisecondsAlwaysMicrosecondsWhenSetAndZOnlyForUtc) {
  ScopedTimeZone tz("Europe/Berlin");
  struct Case {
    DateTime value;
    const char* want;
  };
  const Case cases[] = {
      {DateTime::local(2024, 3, 5, 9, 7, 3), "2024-03-05T09:07:03.000"},
      {DateTime::utc(2024, 3, 5, 9, 7, 3, 0, 123), "2024-03-05T09:07:03.000123Z"},
      {DateTime::local(2026, 3, 1, 14, 5, 9), "2026-03-01T14:05:09.000"},
      {DateTime::local(2026, 3, 1, 14, 5, 9, 0, 250), "2026-03-01T14:05:09.000250"},
      {DateTime::local(2026, 3, 1, 14, 5, 9, 0, 250).toUtc(), "2026-03-01T13:05:09.000250Z"},
      {DateTime::utc(2026, 3, 5, 14, 15), "2026-03-05T14:15:00.000Z"},
      {DateTime::utc(2026, 3, 5, 14, 15, 0, 45), "2026-03-05T14:15:00.045Z"},
      {DateTime::utc(2026, 3, 5, 14, 15, 0, 45, 6), "2026-03-05T14:15:00.045006Z"},
      {DateTime::utc(33, 1, 1), "0033-01-01T00:00:00.000Z"},
      {DateTime::utc(10000, 1, 1), "+010000-01-01T00:00:00.000Z"},
      {DateTime::fromMicrosecondsSinceEpoch(-1, true), "1969-12-31T23:59:59.999999Z"},
      {DateTime::fromMicrosecondsSinceEpoch(0, false), "1970-01-01T01:00:00.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.toIso8601String(), c.want);
}

TEST(DateTimeIso, ParsesTheLenientForms) {
  ScopedTimeZone tz("America/New_York");
  struct Case {
    const char* text;
    DateTime want;
  };
  const Case cases[] = {
      {"2026-03-01T08:00:00+00:00", DateTime::utc(2026, 3, 1, 8)},
      {"2026-03-01T08:00:00.000", DateTime::local(2026, 3, 1, 8)},
      {"2026-03-01", DateTime::local(2026, 3, 1)},
      {"2024-03-05 09:07", DateTime::local(2024, 3, 5, 9, 7)},
      {"2024-03-05T09", DateTime::local(2024, 3, 5, 9)},
      {"2024-03-05T09:07:03Z", DateTime::utc(2024, 3, 5, 9, 7, 3)},
      {"2024-03-05t09:07:03z", DateTime::utc(2024, 3, 5, 9, 7, 3)},
      {"2024-03-05T09:07:03 Z", DateTime::utc(2024, 3, 5, 9, 7, 3)},
      {"2024-03-05T09:07:03.5Z", DateTime::utc(2024, 3, 5, 9, 7, 3, 500)},
      {"2024-03-05T09:07:03,25Z", DateTime::utc(2024, 3, 5, 9, 7, 3, 250)},
      {"2024-03-05T09:07:03.000123Z", DateTime::utc(2024, 3, 5, 9, 7, 3, 0, 123)},
      {"2024-03-05T09:07:03.1234569Z", DateTime::utc(2024, 3, 5, 9, 7, 3, 123, 456)},  // 7th digit dropped
      {"2024-03-05T09:07:03.123456789", DateTime::local(2024, 3, 5, 9, 7, 3, 123, 456)},
      {"2024-03-05T09:07:03+05:30", DateTime::utc(2024, 3, 5, 3, 37, 3)},
      {"2024-03-05T09:07:03+0530", DateTime::utc(2024, 3, 5, 3, 37, 3)},
      {"2024-03-05T09:07:03-05", DateTime::utc(2024, 3, 5, 14, 7, 3)},
      {"2024-03-05T23:30:00-05:00", DateTime::utc(2024, 3, 6, 4, 30)},
      {"20240305T090703Z", DateTime::utc(2024, 3, 5, 9, 7, 3)},
      {"20240305", DateTime::local(2024, 3, 5)},
      {"2024-02-29", DateTime::local(2024, 2, 29)},
      {"2024-03-05T24:00:00", DateTime::local(2024, 3, 6)},
      {"+002024-03-05", DateTime::local(2024, 3, 5)},
  };
  for (const auto& c : cases) {
    const auto got = DateTime::tryParse(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_EQ(*got, c.want) << c.text << " gave " << *got;  // == also checks the UTC flag
  }
}

TEST(DateTimeIso, RejectsWhatIsNotADateAndTime) {
  const char* bad[] = {
      "",
      "not a date",
      "2024",
      "2024-3-5",
      "2024-03",
      "2024-13-01",
      "2024-00-10",
      "2023-02-29",
      "2024-02-30",
      "2024-04-31",
      "2024-03-05T",
      "2024-03-05T9:07",
      "2024-03-05T25:00",
      "2024-03-05T24:00:01",
      "2024-03-05T09:60",
      "2024-03-05T09:07:60",
      "2024-03-05T09:07:03.",
      "2024-03-05T09:07:",
      "2024-03-05Z",
      "2024-03-05T09:07:03+5",
      "2024-03-05T09:07:03+05:3",
      "2024-03-05T09:07:03+24:00",
      "2024-03-05T09:07:03Zjunk",
      "2024-03-05T09:07:03.000 ",
      " 2024-03-05",
      "2024/03/05",
  };
  for (const char* text : bad) EXPECT_EQ(DateTime::tryParse(text), std::nullopt) << text;
}

TEST(DateTimeIso, OutputParsesBackToTheSameValue) {
  ScopedTimeZone tz("Europe/Berlin");
  const DateTime values[] = {
      DateTime::local(2024, 3, 5, 9, 7, 3),
      DateTime::local(2024, 3, 5, 9, 7, 3, 999, 1),
      DateTime::utc(2024, 10, 27, 0, 30, 0, 0, 7),
      DateTime::utc(1969, 7, 20, 20, 17, 40),
      DateTime::fromMicrosecondsSinceEpoch(-123'456'789, true),
  };
  for (const auto& v : values) EXPECT_EQ(DateTime::tryParse(v.toIso8601String()), v) << v;
}

// Expected instants computed independently with the IANA database (Python's zoneinfo). A repeated
// wall-clock time resolves to its first occurrence; a missing one is read with the offset in force
// before the change.
// Years far outside the range of the microsecond count overflowed the arithmetic (a sanitizer abort,
// a wrapped instant otherwise); they stop at the ends of the range instead.
TEST(DateTimeIso, FarYearsStopAtTheEndsOfTheRangeInsteadOfWrapping) {
  ScopedTimeZone zone("Europe/Berlin");
  const std::int64_t most = std::numeric_limits<std::int64_t>::max();
  const std::int64_t least = std::numeric_limits<std::int64_t>::min();
  struct Case {
    const char* name;
    std::optional<DateTime> value;
    std::int64_t micros;
  };
  const Case cases[] = {
      {"local, 6-digit year", DateTime::tryParse("+999999-01-01"), most},
      {"zoned, 6-digit year", DateTime::tryParse("+999999-01-01T00:00:00+05:00"), most},
      {"negative, local", DateTime::tryParse("-999999-12-31T23:59:59.999999"), least},
      {"negative, zoned", DateTime::tryParse("-999999-01-01T00:00Z"), least},
      {"local fields", DateTime::local(std::numeric_limits<int>::max(), 12, 31, 23, 59, 59, 999, 999), most},
      {"utc fields", DateTime::utc(std::numeric_limits<int>::min()), least},
      {"utc, far day", DateTime::utc(2025, 1, std::numeric_limits<int>::max()), most},
      {"days added", DateTime::utc(2025).addDays(std::numeric_limits<int>::max()), most},
      {"local days added", DateTime::local(2025).addDays(std::numeric_limits<int>::min()), least},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.value) << c.name;
    EXPECT_EQ(c.value->microsecondsSinceEpoch(), c.micros) << c.name;
    EXPECT_FALSE(c.value->toIso8601String().empty()) << c.name;  // fields of the extreme instants are read too
  }
  // Within the range nothing changes.
  EXPECT_EQ(DateTime::tryParse("+200000-01-01T00:00Z")->toIso8601String(), "+200000-01-01T00:00:00.000Z");
}

TEST(DateTimeIso, TextsFromOutsideTakeOnlyFourDigitYears) {
  ScopedTimeZone zone("Europe/Berlin");
  struct Case {
    const char* text;
    std::optional<std::string> parsed;
  };
  const Case cases[] = {
      {"2025-06-18", "2025-06-18T00:00:00.000"},
      {"20250618T0930", "2025-06-18T09:30:00.000"},
      {"0000-01-01", "0000-01-01T00:00:00.000"},
      {"9999-12-31T23:59:59Z", "9999-12-31T23:59:59.000Z"},
      {"10000-01-01", std::nullopt},
      {"+2025-06-18", std::nullopt},
      {"-2025-06-18", std::nullopt},
      {"+999999-01-01", std::nullopt},
      {"202506-01-02", std::nullopt},  // year 202506 to the lenient reading
      {"999-01-01", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<DateTime> value = tryParseFourDigitYear(c.text);
    EXPECT_EQ(value ? std::optional<std::string>(value->toIso8601String()) : std::nullopt, c.parsed) << c.text;
  }
}

TEST(DateTimeLocal, ResolvesDstChangesInBerlinAndNewYork) {
  struct Case {
    const char* zone;
    int year, month, day, hour, minute;
    std::int64_t wantUtcSeconds;
    const char* note;
  };
  const Case cases[] = {
      {"Europe/Berlin", 2024, 3, 31, 1, 30, 1711845000, "before spring-forward"},
      {"Europe/Berlin", 2024, 3, 31, 2, 30, 1711848600, "missing hour -> 03:30 CEST"},
      {"Europe/Berlin", 2024, 3, 31, 3, 30, 1711848600, "after spring-forward"},
      {"Europe/Berlin", 2024, 10, 27, 2, 30, 1729989000, "repeated hour -> first (CEST)"},
      {"Europe/Berlin", 2024, 10, 27, 3, 30, 1729996200, "after fall-back"},
      {"America/New_York", 2024, 3, 10, 2, 30, 1710055800, "missing hour -> 03:30 EDT"},
      {"America/New_York", 2024, 3, 10, 3, 30, 1710055800, "after spring-forward"},
      {"America/New_York", 2024, 11, 3, 1, 30, 1730611800, "repeated hour -> first (EDT)"},
      {"America/New_York", 2024, 11, 3, 0, 59, 1730609940, "before fall-back"},
  };
  for (const auto& c : cases) {
    ScopedTimeZone tz(c.zone);
    const DateTime got = DateTime::local(c.year, c.month, c.day, c.hour, c.minute);
    EXPECT_EQ(got.microsecondsSinceEpoch(), c.wantUtcSeconds * kSecond) << c.zone << " " << c.note;
    EXPECT_FALSE(got.isUtc());
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:00", c.year, c.month, c.day, c.hour, c.minute);
    EXPECT_EQ(DateTime::tryParse(text), got) << c.zone << " " << text;
  }
}

// glibc's mktime answers a repeated hour from a cache of the last offset it used; ours must not depend
// on what was converted before.
TEST(DateTimeLocal, RepeatedHourDoesNotDependOnEarlierConversions) {
  ScopedTimeZone tz("Europe/Berlin");
  const DateTime first = DateTime::local(2024, 10, 27, 2, 30);
  (void)DateTime::local(2024, 7, 1, 12);
  const DateTime afterSummer = DateTime::local(2024, 10, 27, 2, 30);
  (void)DateTime::local(2024, 1, 1, 12);
  const DateTime afterWinter = DateTime::local(2024, 10, 27, 2, 30);
  EXPECT_EQ(first, afterSummer);
  EXPECT_EQ(first, afterWinter);
}

TEST(DateTimeLocal, FieldsAndOffsetAroundTransitions) {
  struct Case {
    const char* zone;
    std::int64_t utcSeconds;
    const char* wantLocalIso;
    int wantOffsetMinutes;
  };
  const Case cases[] = {
      {"Europe/Berlin", 1711846799, "2024-03-31T01:59:59.000", 60},
      {"Europe/Berlin", 1711846800, "2024-03-31T03:00:00.000", 120},
      {"Europe/Berlin", 1729989000, "2024-10-27T02:30:00.000", 120},
      {"Europe/Berlin", 1729992600, "2024-10-27T02:30:00.000", 60},
      {"America/New_York", 1730611800, "2024-11-03T01:30:00.000", -240},
      {"America/New_York", 1730615400, "2024-11-03T01:30:00.000", -300},
      {"America/New_York", 1710054000, "2024-03-10T03:00:00.000", -240},
      // A change in the middle of a UTC hour.
      {"America/St_Johns", 1772947799, "2026-03-08T01:59:59.000", -210},
      {"America/St_Johns", 1772947800, "2026-03-08T03:00:00.000", -150},
  };
  for (const auto& c : cases) {
    ScopedTimeZone tz(c.zone);
    const DateTime t = utcSeconds(c.utcSeconds).toLocal();
    EXPECT_EQ(t.toIso8601String(), c.wantLocalIso) << c.zone << " " << c.utcSeconds;
    EXPECT_EQ(t.timeZoneOffset(), minutes(c.wantOffsetMinutes)) << c.zone << " " << c.utcSeconds;
    EXPECT_EQ(t.toUtc().timeZoneOffset(), microseconds(0));
  }
}

// Offsets are remembered per hour; a zone switched through TZ must be seen at the next conversion.
TEST(DateTimeLocal, AZoneSwitchedThroughTzIsSeenAtOnce) {
  const DateTime instant = utcSeconds(1772710200);  // 2026-03-05T11:30:00Z
  std::vector<std::string> seen;
  for (const char* zone : {"Europe/Berlin", "Asia/Tokyo", "Europe/Berlin", "UTC"}) {
    ScopedTimeZone tz(zone);
    seen.push_back(instant.toLocal().toIso8601String());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"2026-03-05T12:30:00.000", "2026-03-05T20:30:00.000",
                                            "2026-03-05T12:30:00.000", "2026-03-05T11:30:00.000"}));
}

TEST(DateTimeLocal, DayStartsAndLengthsOnDstDays) {
  struct Case {
    const char* zone;
    int year, month, day;
    std::int64_t wantStartUtcSeconds;
    int wantHours;
  };
  const Case cases[] = {
      {"Europe/Berlin", 2024, 3, 31, 1711839600, 23},
      {"Europe/Berlin", 2024, 10, 27, 1729980000, 25},
      {"Europe/Berlin", 2024, 6, 1, 1717192800, 24},
      {"America/New_York", 2024, 3, 10, 1710046800, 23},
      {"America/New_York", 2024, 11, 3, 1730606400, 25},
  };
  for (const auto& c : cases) {
    ScopedTimeZone tz(c.zone);
    const DateTime noon = DateTime::local(c.year, c.month, c.day, 12);
    const DateTime start = noon.startOfLocalDay();
    EXPECT_EQ(start.microsecondsSinceEpoch(), c.wantStartUtcSeconds * kSecond) << c.zone << " " << c.day;
    EXPECT_EQ(noon.toUtc().startOfLocalDay(), start) << "a UTC value starts its local day";
    EXPECT_EQ(start.addDays(1) - start, hours(c.wantHours)) << c.zone << " " << c.day;
    EXPECT_EQ(start.addDays(1).hour(), 0);
    // Calendar days keep the wall-clock time; durations keep the elapsed time.
    EXPECT_EQ(noon.addDays(1).hour(), 12);
    EXPECT_EQ((start + hours(24)).hour(), (48 - c.wantHours) % 24);  // 01:00, 00:00 or 23:00 the same day
  }
}

// A day ends at the next local midnight, however long it is; where the clocks jump at midnight
// (Santiago, 6 Sep 2026) the day begins at 01:00 and the next still begins at 00:00.
TEST(DateTimeLocal, TheNextDayStartsAtTheNextLocalMidnightWhateverTheDaysLength) {
  struct Case {
    const char* zone;
    int month, day, hour, minute;
    const char* wantNext;
    int wantDayMinutes;
  };
  const Case cases[] = {
      {"Europe/Berlin", 3, 29, 12, 0, "2026-03-30T00:00:00.000", 23 * 60},
      {"Europe/Berlin", 10, 25, 23, 30, "2026-10-26T00:00:00.000", 25 * 60},
      {"Europe/Berlin", 10, 24, 0, 0, "2026-10-25T00:00:00.000", 24 * 60},
      {"Australia/Lord_Howe", 10, 4, 10, 0, "2026-10-05T00:00:00.000", 23 * 60 + 30},
      {"Australia/Lord_Howe", 4, 5, 23, 45, "2026-04-06T00:00:00.000", 24 * 60 + 30},
      {"America/Santiago", 9, 5, 12, 0, "2026-09-06T01:00:00.000", 24 * 60},
      {"America/Santiago", 9, 6, 1, 0, "2026-09-07T00:00:00.000", 23 * 60},
  };
  for (const Case& c : cases) {
    ScopedTimeZone tz(c.zone);
    const DateTime time = DateTime::local(2026, c.month, c.day, c.hour, c.minute);
    const DateTime next = time.startOfNextLocalDay();
    EXPECT_EQ(next.toIso8601String(), c.wantNext) << c.zone << " " << time;
    EXPECT_EQ(next - time.startOfLocalDay(), minutes(c.wantDayMinutes)) << c.zone << " " << time;
    EXPECT_EQ(time.toUtc().startOfNextLocalDay(), next) << "a UTC value ends its local day";
  }
}

TEST(DateTimeFields, ReadsCalendarFieldsAndWeekdays) {
  struct Case {
    DateTime value;
    CivilFields want;
  };
  const Case cases[] = {
      {DateTime::utc(1970, 1, 1), {1970, 1, 1, 0, 0, 0, 0, 0, 4}},
      {DateTime::utc(2024, 3, 5, 9, 7, 3, 45, 6), {2024, 3, 5, 9, 7, 3, 45, 6, 2}},
      {DateTime::utc(2024, 3, 10, 23, 59, 59, 999, 999), {2024, 3, 10, 23, 59, 59, 999, 999, 7}},
      {DateTime::utc(2000, 2, 29), {2000, 2, 29, 0, 0, 0, 0, 0, 2}},
      {DateTime::fromMicrosecondsSinceEpoch(-1, true), {1969, 12, 31, 23, 59, 59, 999, 999, 3}},
      {DateTime::utc(1900, 3, 1), {1900, 3, 1, 0, 0, 0, 0, 0, 4}},
      {DateTime::utc(2026, 12, 13, 9), {2026, 12, 13, 9, 0, 0, 0, 0, 7}},
  };
  for (const auto& c : cases) {
    const CivilFields f = c.value.fields();
    EXPECT_EQ(std::vector<int>({f.year, f.month, f.day, f.hour, f.minute, f.second, f.millisecond, f.microsecond,
                                f.weekday}),
              std::vector<int>({c.want.year, c.want.month, c.want.day, c.want.hour, c.want.minute, c.want.second,
                                c.want.millisecond, c.want.microsecond, c.want.weekday}))
        << c.value;
  }
}

TEST(DateTimeFields, LocalAndUtcViewsOfOneInstant) {
  ScopedTimeZone tz("America/New_York");
  const DateTime local = DateTime::local(2024, 7, 4, 20, 15);
  const DateTime utc = local.toUtc();
  EXPECT_TRUE(utc.isUtc());
  EXPECT_EQ(utc.microsecondsSinceEpoch(), local.microsecondsSinceEpoch());
  EXPECT_EQ(utc.day(), 5);
  EXPECT_EQ(utc.hour(), 0);
  EXPECT_EQ(local.day(), 4);
  EXPECT_EQ(local.hour(), 20);
  EXPECT_EQ(utc.toLocal(), local);
}

TEST(DateTimeFields, OutOfRangeFieldsCarryOver) {
  ScopedTimeZone tz("Europe/Berlin");
  struct Case {
    DateTime got;
    DateTime want;
  };
  const Case cases[] = {
      {DateTime::local(2024, 13, 1), DateTime::local(2025, 1, 1)},
      {DateTime::local(2024, 0, 15), DateTime::local(2023, 12, 15)},
      {DateTime::local(2024, 3, 0), DateTime::local(2024, 2, 29)},
      {DateTime::local(2024, 2, 30), DateTime::local(2024, 3, 1)},
      {DateTime::local(2024, 12, 31, 24), DateTime::local(2025, 1, 1)},
      {DateTime::local(2024, 3, 5, 0, 0, 0, 1500), DateTime::local(2024, 3, 5, 0, 0, 1, 500)},
      {DateTime::local(2024, 3, 5, 0, 0, 0, 0, -1), DateTime::local(2024, 3, 4, 23, 59, 59, 999, 999)},
      {DateTime::utc(2023, 14, 1), DateTime::utc(2024, 2, 1)},
      {DateTime::utc(2024, 1, 1, 0, -1), DateTime::utc(2023, 12, 31, 23, 59)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.got << " vs " << c.want;
}

TEST(DateTimeArithmetic, DurationsComparisonAndEquality) {
  const DateTime a = DateTime::utc(2024, 3, 5, 9);
  const DateTime b = a + minutes(90);
  EXPECT_EQ(b, DateTime::utc(2024, 3, 5, 10, 30));
  EXPECT_EQ(b - a, minutes(90));
  EXPECT_EQ(a - b, minutes(-90));
  EXPECT_EQ(b - minutes(90), a);
  DateTime c = a;
  c += microseconds(1);
  EXPECT_LT(a, c);
  EXPECT_GT(c, a);
  c -= microseconds(1);
  EXPECT_EQ(c, a);

  // Same instant, different flag: equivalent in order, not equal.
  const DateTime local = a.toLocal();
  EXPECT_NE(local, a);
  EXPECT_TRUE(local.isAtSameMomentAs(a));
  EXPECT_FALSE(local < a);
  EXPECT_FALSE(a < local);
  EXPECT_LE(local, a);
  EXPECT_GE(local, a);

  std::vector<DateTime> sorted = {b, a.toLocal(), a + seconds(1), a - seconds(1)};
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted.front(), a - seconds(1));
  EXPECT_EQ(sorted.back(), b);

  EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(-1).millisecondsSinceEpoch(), -1);
  EXPECT_EQ(DateTime::fromMicrosecondsSinceEpoch(1999).millisecondsSinceEpoch(), 1);
  EXPECT_EQ(DateTime::fromMillisecondsSinceEpoch(-1500, true).microsecondsSinceEpoch(), -1'500'000);
}

// Adding or taking away a duration past the ends of the range wrapped the instant (a sanitizer abort),
// where a value built from far fields stops at the ends.
TEST(DateTimeArithmetic, AddingAndTakingAwayStopAtTheEndsOfTheRangeInsteadOfWrapping) {
  const std::int64_t most = std::numeric_limits<std::int64_t>::max();
  const std::int64_t least = std::numeric_limits<std::int64_t>::min();
  const DateTime latest = DateTime::fromMicrosecondsSinceEpoch(most, true);
  const DateTime earliest = DateTime::fromMicrosecondsSinceEpoch(least);
  const DateTime june = DateTime::utc(2025, 6, 18, 9);
  auto added = [](DateTime t, microseconds d) { return t += d; };
  auto takenAway = [](DateTime t, microseconds d) { return t -= d; };
  struct Case {
    const char* name;
    DateTime got;
    std::int64_t micros;
    bool utc;
  };
  const Case cases[] = {
      {"a microsecond after the latest", latest + microseconds(1), most, true},
      {"a far duration added", june + microseconds(most), most, true},
      {"the most negative duration taken away", june - microseconds(least), most, true},
      {"a second before the earliest", earliest - seconds(1), least, false},
      {"a negative duration added to the earliest", earliest + minutes(-1), least, false},
      {"+= past the end", added(latest, hours(1)), most, true},
      {"-= past the start", takenAway(earliest, hours(1)), least, false},
      {"-= a negative duration past the end", takenAway(june, microseconds(least)), most, true},
      {"within the range", june + minutes(90), DateTime::utc(2025, 6, 18, 10, 30).microsecondsSinceEpoch(), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.microsecondsSinceEpoch(), c.micros) << c.name;
    EXPECT_EQ(c.got.isUtc(), c.utc) << c.name;
  }
  EXPECT_EQ(latest - earliest, microseconds(most));
  EXPECT_EQ(earliest - latest, microseconds(least));
  EXPECT_EQ(earliest - june, microseconds(least));
  EXPECT_EQ(june - june.addDays(1), hours(-24));
}

TEST(DateTimeNow, ReadsTheCurrentScheduler) {
  VirtualScheduler clock(1'700'000'000'123'456);
  ScopedScheduler scoped(clock);
  const DateTime now = DateTime::now();
  EXPECT_EQ(now.microsecondsSinceEpoch(), 1'700'000'000'123'456);
  EXPECT_FALSE(now.isUtc());
  clock.setNowMicros(1'700'000'005'000'000);
  EXPECT_EQ(DateTime::now() - now, microseconds(4'876'544));
}

}  // namespace
}  // namespace tovra
