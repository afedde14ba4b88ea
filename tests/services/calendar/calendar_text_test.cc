// The calendar's fixed-English texts: time ranges, durations, hour labels and the header's title; and
// event colours as the shared colour rule reads them for outside services (eight digits refused).
#include "app/services/calendar/calendar_text.h"
#include "app/services/categories/colour_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tovra {
namespace {

using namespace calendar_text;

TEST(CalendarText, ATimeRangeDropsTheStartsMarkerOnlyWhenBothShareIt) {
  struct Case {
    DateTime start, end;
    const char* want;
  };
  const Case cases[] = {
      {DateTime::local(2026, 3, 5, 22, 0), DateTime::local(2026, 3, 5, 23, 30), "10:00 \u2013 11:30 PM"},
      {DateTime::local(2026, 3, 5, 11, 59), DateTime::local(2026, 3, 5, 12, 1), "11:59 AM \u2013 12:01 PM"},
      {DateTime::local(2026, 3, 5, 9, 0), DateTime::local(2026, 3, 5, 10, 30), "9:00 \u2013 10:30 AM"},
      {DateTime::local(2026, 3, 5, 0, 5), DateTime::local(2026, 3, 5, 0, 35), "12:05 \u2013 12:35 AM"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatTimeRange(c.start, c.end), c.want) << c.want;
}

TEST(CalendarText, DurationsRoundToWholeMinutesHalvesUp) {
  struct Case {
    std::int64_t seconds;
    const char* want;
  };
  const Case cases[] = {{29, "0m"}, {90, "2m"}, {2700, "45m"}, {3600, "1h"}, {3900, "1h 5m"}, {7170, "2h"}, {5370, "1h 30m"}};
  for (const auto& c : cases) EXPECT_EQ(formatDuration(c.seconds), c.want) << c.seconds;
}

TEST(CalendarText, HourLabelsUseATwelveHourClockWithNoon) {
  EXPECT_EQ(hourLabel(0), "12 AM");
  EXPECT_EQ(hourLabel(1), "1 AM");
  EXPECT_EQ(hourLabel(11), "11 AM");
  EXPECT_EQ(hourLabel(12), "Noon");
  EXPECT_EQ(hourLabel(13), "1 PM");
  EXPECT_EQ(hourLabel(23), "11 PM");
}

TEST(CalendarText, OnlySixHexDigitsMakeAColour) {
  struct Case {
    std::optional<std::string> text;
    std::optional<std::uint32_t> want;
  };
  const Case cases[] = {
      {"#1A73E8", 0xFF1A73E8u}, {"1A73E8", 0xFF1A73E8u}, {"#1a73e8", 0xFF1A73E8u},
      {"#FFF", std::nullopt},   {"FF1A73E8", std::nullopt}, {"#1A73EG", std::nullopt},
      {"", std::nullopt},       {std::nullopt, std::nullopt}, {"+1A73E", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto colour = c.text ? parseColourText(*c.text, ColourAlpha::refused) : std::nullopt;
    EXPECT_EQ(colour, c.want) << c.text.value_or("(none)");
  }
}

TEST(CalendarText, TheTitleNamesThePeriodWithTheIsoWeekInDayAndWeekMode) {
  auto week = [](int n) { return "Week " + std::to_string(n); };
  struct Case {
    CalendarViewMode mode;
    DateTime day;
    CalendarTitle want;
  };
  const Case cases[] = {
      {CalendarViewMode::day, DateTime::local(2027, 1, 1, 9), {"1 January ", "2027", "Friday, Week 53"}},
      // The grid's week begins on this Sunday; the header names the ISO week ending on it.
      {CalendarViewMode::week, DateTime::local(2026, 3, 8, 9), {"March ", "2026", "Week 10"}},
      {CalendarViewMode::month, DateTime::local(2026, 2, 14), {"February ", "2026", ""}},
      {CalendarViewMode::year, DateTime::local(2026, 2, 14), {"2026", "", ""}},
  };
  for (const auto& c : cases) {
    const CalendarTitle got = calendarTitle(c.mode, c.day, week);
    EXPECT_EQ(got.main, c.want.main) << c.day;
    EXPECT_EQ(got.second, c.want.second) << c.day;
    EXPECT_EQ(got.below, c.want.below) << c.day;
  }
}

}  // namespace
}  // namespace tovra
