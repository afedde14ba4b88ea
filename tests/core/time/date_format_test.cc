#include "app/core/time/date_format.h"

#include <gtest/gtest.h>

#include "tests/support/test_env.h"

namespace tovra {
namespace {

using testing::ScopedTimeZone;

TEST(DateFormat, FormatsTheAppsPatternsWithUsEnglishNames) {
  ScopedTimeZone tz("Europe/Berlin");
  const DateTime sunday = DateTime::local(2026, 12, 13, 9, 5, 7, 42);
  struct Case {
    const char* pattern;
    const char* want;
  };
  const Case cases[] = {
      {"yyyy-MM-dd", "2026-12-13"},
      {"HH:mm", "09:05"},
      {"HH:mm:ss.SSS", "09:05:07.042"},
      {"MMM d", "Dec 13"},
      {"MMM d, yyyy", "Dec 13, 2026"},
      {"EEEE", "Sunday"},
      {"EEE", "Sun"},
      {"EEE, MMM d", "Sun, Dec 13"},
      {"EEEE, MMM d, yyyy", "Sunday, Dec 13, 2026"},
      {"EEEE, d MMMM yyyy", "Sunday, 13 December 2026"},
      {"d MMMM ", "13 December "},
      {"MMMM ", "December "},
      {"MMMM yyyy", "December 2026"},
      {"MMM yyyy", "Dec 2026"},
      {"yyyy", "2026"},
      {"h:mm a", "9:05 AM"},
      {"h a", "9 AM"},
      {"h:mm", "9:05"},
      {"hh:mm a", "09:05 AM"},
      {"y", "2026"},
      {"yy", "26"},
      {"M/d/yy", "12/13/26"},
      {"EEEEE MMMMM", "S D"},
      // Skeletons resolve to the en-US pattern.
      {"jm", "9:05 AM"},
      {"MMMEd", "Sun, Dec 13"},
      {"E", "Sun"},
      {"MMM", "Dec"},
      {"MMMM", "December"},
      {"yMMMd", "Dec 13, 2026"},
      {"Hm", "09:05"},
      // Literals.
      {"'Week of' MMM d", "Week of Dec 13"},
      {"h 'o''clock'", "9 o'clock"},
      {"''", "'"},
      {"yyyyMMdd'T'HHmmss", "20261213T090507"},
      {"h:mm \xE2\x80\x93 h:mm", "9:05 \xE2\x80\x93 9:05"},  // en dash passes through
      {"d. MMM (x)", "13. Dec (x)"},                          // unlisted letters are literal
  };
  for (const auto& c : cases) EXPECT_EQ(DateFormat(c.pattern).format(sunday), c.want) << c.pattern;
}

TEST(DateFormat, HoursOnTheTwelveAndTwentyFourHourClocks) {
  struct Case {
    int hour;
    const char* want;  // "h a|hh|H|HH|k|K"
  };
  const Case cases[] = {
      {0, "12 AM|12|0|00|24|0"},
      {1, "1 AM|01|1|01|1|1"},
      {11, "11 AM|11|11|11|11|11"},
      {12, "12 PM|12|12|12|12|0"},
      {13, "1 PM|01|13|13|13|1"},
      {23, "11 PM|11|23|23|23|11"},
  };
  const DateFormat format("h a|hh|H|HH|k|K");
  for (const auto& c : cases) EXPECT_EQ(format.format(DateTime::utc(2024, 3, 5, c.hour)), c.want) << c.hour;
}

TEST(DateFormat, NamesEveryMonthAndWeekday) {
  const char* months[] = {"Jan January", "Feb February", "Mar March",     "Apr April",   "May May",      "Jun June",
                          "Jul July",    "Aug August",   "Sep September", "Oct October", "Nov November", "Dec December"};
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(DateFormat("MMM MMMM").format(DateTime::utc(2024, m, 1)), months[m - 1]);
  // 2024-03-04 is a Monday.
  const char* days[] = {"Mon Monday", "Tue Tuesday", "Wed Wednesday", "Thu Thursday",
                        "Fri Friday", "Sat Saturday", "Sun Sunday"};
  for (int d = 0; d < 7; ++d) EXPECT_EQ(DateFormat("EEE EEEE").format(DateTime::utc(2024, 3, 4 + d)), days[d]);
}

TEST(DateFormat, UsesTheValuesOwnZone) {
  ScopedTimeZone tz("America/New_York");
  const DateTime utc = DateTime::utc(2024, 3, 5, 23, 30);
  EXPECT_EQ(DateFormat("EEE HH:mm").format(utc), "Tue 23:30");
  EXPECT_EQ(DateFormat("EEE HH:mm").format(utc.toLocal()), "Tue 18:30");
  // The repeated hour on the fall-back day shows the same wall-clock time twice.
  const DateTime first = DateTime::local(2024, 11, 3, 1, 30);
  EXPECT_EQ(DateFormat("jm").format(first), "1:30 AM");
  EXPECT_EQ(DateFormat("jm").format(first + std::chrono::hours(1)), "1:30 AM");
}

}  // namespace
}  // namespace tovra
