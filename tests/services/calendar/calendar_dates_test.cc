// The calendar's days and steps in a zone with daylight-saving time: weeks from Sunday at local
// midnight, period steps in calendar days, and the ISO week number of the header.
#include "app/services/calendar/calendar_dates.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace tovra {
namespace {

using calendar_dates::isoWeekNumber;
using calendar_dates::navigate;
using calendar_dates::visibleDays;

// "2026-03-08T00:00:00.000" per day.
std::vector<std::string> texts(const std::vector<DateTime>& days) {
  std::vector<std::string> out;
  for (const DateTime& d : days) out.push_back(d.toIso8601String());
  return out;
}

class CalendarDates : public ::testing::Test {
 protected:
  // Clocks go forward on 8 March 2026 and back on 1 November 2026, both Sundays.
  testing::ScopedTimeZone zone{"America/New_York"};
};

TEST_F(CalendarDates, AWeekRunsSundayToSaturdayAtLocalMidnightAcrossClockChanges) {
  EXPECT_EQ(texts(visibleDays(CalendarViewMode::week, DateTime::local(2026, 3, 4, 15, 30))),
            (std::vector<std::string>{"2026-03-01T00:00:00.000", "2026-03-02T00:00:00.000", "2026-03-03T00:00:00.000",
                                      "2026-03-04T00:00:00.000", "2026-03-05T00:00:00.000", "2026-03-06T00:00:00.000",
                                      "2026-03-07T00:00:00.000"}));
  for (const DateTime sunday : {DateTime::local(2026, 3, 8, 23, 0), DateTime::local(2026, 11, 1, 1, 30)}) {
    const auto days = texts(visibleDays(CalendarViewMode::week, sunday));
    ASSERT_EQ(days.size(), 7u);
    EXPECT_EQ(days.front(), sunday.startOfLocalDay().toIso8601String()) << sunday;
    EXPECT_EQ(std::set<std::string>(days.begin(), days.end()).size(), 7u) << sunday;
    for (const auto& day : days) EXPECT_TRUE(day.ends_with("T00:00:00.000")) << day;
  }
  // A Saturday evening of the week before the change still starts on its own Sunday.
  EXPECT_EQ(texts(visibleDays(CalendarViewMode::week, DateTime::local(2026, 3, 14, 23, 59))).front(), "2026-03-08T00:00:00.000");
  EXPECT_EQ(texts(visibleDays(CalendarViewMode::day, DateTime::local(2026, 3, 8, 15))),
            (std::vector<std::string>{"2026-03-08T00:00:00.000"}));
  EXPECT_TRUE(visibleDays(CalendarViewMode::month, DateTime::local(2026, 3, 8)).empty());
  EXPECT_TRUE(visibleDays(CalendarViewMode::year, DateTime::local(2026, 3, 8)).empty());
}

TEST_F(CalendarDates, EachStepLandsOnTheNeighbouringPeriodNotTwentyFourHoursAway) {
  struct Case {
    CalendarViewMode mode;
    DateTime from;
    int step;
    const char* want;
  };
  const Case cases[] = {
      {CalendarViewMode::day, DateTime::local(2026, 3, 7, 0, 30), +1, "2026-03-08T00:00:00.000"},  // 23-hour day next
      {CalendarViewMode::day, DateTime::local(2026, 3, 9, 23, 30), -1, "2026-03-08T00:00:00.000"},
      {CalendarViewMode::day, DateTime::local(2026, 10, 31, 23, 30), +1, "2026-11-01T00:00:00.000"},  // 25-hour day
      {CalendarViewMode::day, DateTime::local(2026, 11, 2, 0, 30), -1, "2026-11-01T00:00:00.000"},
      {CalendarViewMode::week, DateTime::local(2026, 3, 4), +1, "2026-03-11T00:00:00.000"},
      {CalendarViewMode::week, DateTime::local(2026, 3, 11), -1, "2026-03-04T00:00:00.000"},
      {CalendarViewMode::month, DateTime::local(2026, 1, 31, 12), +1, "2026-02-01T00:00:00.000"},
      {CalendarViewMode::month, DateTime::local(2026, 1, 15), -1, "2025-12-01T00:00:00.000"},
      {CalendarViewMode::year, DateTime::local(2026, 3, 15), +1, "2027-03-01T00:00:00.000"},
      {CalendarViewMode::year, DateTime::local(2026, 3, 15), -1, "2025-03-01T00:00:00.000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(navigate(c.mode, c.from, c.step).toIso8601String(), c.want) << c.from << " step " << c.step;
}

TEST_F(CalendarDates, TheWeekNumberIsTheIsoWeekOfTheWeeksThursday) {
  struct Case {
    DateTime day;
    int want;
  };
  const Case cases[] = {
      {DateTime::local(2026, 1, 1), 1},    // a Thursday
      {DateTime::local(2025, 12, 29), 1},  // Monday of 2026's first week
      {DateTime::local(2027, 1, 1), 53},   // a Friday: still 2026's last week
      {DateTime::local(2026, 3, 8, 23), 10},  // a Sunday ends its ISO week
      {DateTime::local(2026, 3, 9), 11},
  };
  for (const auto& c : cases) EXPECT_EQ(isoWeekNumber(c.day), c.want) << c.day;
}

}  // namespace
}  // namespace tovra
