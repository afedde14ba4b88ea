// The reports' ranges, labels and steps, with the zone pinned to one that changes its clocks.
#include "app/services/reports/report_ranges.h"

#include <gtest/gtest.h>

#include <string>

#include "app/core/time/date_format.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using report_ranges::previousRange;
using report_ranges::rangeFor;
using report_ranges::rangeLabel;

std::string iso(const DateTime& t) { return DateFormat("yyyy-MM-dd HH:mm:ss.SSS").format(t); }

class ReportRangesTest : public ::testing::Test {
 protected:
  testing::ScopedTimeZone berlin{"Europe/Berlin"};
};

TEST_F(ReportRangesTest, RangesPreviousRangesAndLabelsOfEachInterval) {
  struct Case {
    DateTime selected;
    ReportInterval interval;
    const char* start;
    const char* end;
    const char* previousStart;
    const char* previousEnd;
    const char* label;
  };
  const Case cases[] = {
      {DateTime::local(2026, 6, 15, 14, 30), ReportInterval::weekly, "2026-06-09 00:00:00.000", "2026-06-15 23:59:59.999",
       "2026-06-02 00:00:00.000", "2026-06-08 23:59:59.999", "Jun 9 - Jun 15, 2026"},
      {DateTime::local(2026, 6, 15), ReportInterval::monthly, "2026-06-01 00:00:00.000", "2026-06-30 23:59:59.999",
       "2026-05-01 00:00:00.000", "2026-05-31 23:59:59.999", "June 2026"},
      {DateTime::local(2026, 6, 15), ReportInterval::yearly, "2025-07-01 00:00:00.000", "2026-06-30 23:59:59.999",
       "2024-07-01 00:00:00.000", "2025-06-30 23:59:59.999", "Jul 2025 - Jun 2026"},
      // December: the twelve months of the same year.
      {DateTime::local(2026, 12, 13), ReportInterval::yearly, "2026-01-01 00:00:00.000", "2026-12-31 23:59:59.999",
       "2025-01-01 00:00:00.000", "2025-12-31 23:59:59.999", "Jan 2026 - Dec 2026"},
      // The year before holds 29 February 2024: 365 days back starts on the 2nd.
      {DateTime::local(2025, 3, 10), ReportInterval::yearly, "2024-04-01 00:00:00.000", "2025-03-31 23:59:59.999",
       "2023-04-02 00:00:00.000", "2024-03-31 23:59:59.999", "Apr 2024 - Mar 2025"},
      // The day before 1 March is the whole of 29 February.
      {DateTime::local(2024, 3, 1, 9), ReportInterval::daily, "2024-03-01 00:00:00.000", "2024-03-01 23:59:59.999",
       "2024-02-29 00:00:00.000", "2024-02-29 23:59:59.999", "Friday, Mar 1, 2024"},
      {DateTime::local(2026, 12, 13), ReportInterval::daily, "2026-12-13 00:00:00.000", "2026-12-13 23:59:59.999",
       "2026-12-12 00:00:00.000", "2026-12-12 23:59:59.999", "Sunday, Dec 13, 2026"},
      // The clocks go forward on 29 March 2026: the day is still one whole day, and so is its week.
      {DateTime::local(2026, 3, 29, 12), ReportInterval::daily, "2026-03-29 00:00:00.000", "2026-03-29 23:59:59.999",
       "2026-03-28 00:00:00.000", "2026-03-28 23:59:59.999", "Sunday, Mar 29, 2026"},
      {DateTime::local(2026, 4, 2), ReportInterval::weekly, "2026-03-27 00:00:00.000", "2026-04-02 23:59:59.999",
       "2026-03-20 00:00:00.000", "2026-03-26 23:59:59.999", "Mar 27 - Apr 2, 2026"},
      // January's previous month is December of the year before.
      {DateTime::local(2026, 1, 20), ReportInterval::monthly, "2026-01-01 00:00:00.000", "2026-01-31 23:59:59.999",
       "2025-12-01 00:00:00.000", "2025-12-31 23:59:59.999", "January 2026"},
  };
  for (const Case& c : cases) {
    const ReportRange range = rangeFor(c.selected, c.interval);
    const ReportRange previous = previousRange(range, c.interval);
    SCOPED_TRACE(iso(c.selected) + " " + report_ranges::intervalName(c.interval));
    EXPECT_EQ(iso(range.start), c.start);
    EXPECT_EQ(iso(range.end), c.end);
    EXPECT_EQ(iso(previous.start), c.previousStart);
    EXPECT_EQ(iso(previous.end), c.previousEnd);
    EXPECT_EQ(rangeLabel(range, c.interval), c.label);
  }
}

TEST_F(ReportRangesTest, ShiftsClampTheDayAndRollTheYear) {
  struct Case {
    DateTime selected;
    ReportInterval interval;
    int delta;
    const char* want;
  };
  const Case cases[] = {
      {DateTime::local(2026, 1, 31, 15), ReportInterval::monthly, 1, "2026-02-28 00:00:00.000"},
      {DateTime::local(2024, 1, 31), ReportInterval::monthly, 1, "2024-02-29 00:00:00.000"},
      {DateTime::local(2024, 3, 31), ReportInterval::monthly, -1, "2024-02-29 00:00:00.000"},
      {DateTime::local(2026, 12, 5), ReportInterval::monthly, 1, "2027-01-05 00:00:00.000"},
      {DateTime::local(2026, 1, 5), ReportInterval::monthly, -1, "2025-12-05 00:00:00.000"},
      {DateTime::local(2024, 2, 29), ReportInterval::yearly, 1, "2025-03-01 00:00:00.000"},
      {DateTime::local(2024, 2, 29), ReportInterval::yearly, 4, "2028-02-29 00:00:00.000"},
      // Days keep the time of day, across the clock change too.
      {DateTime::local(2026, 3, 28, 10, 15), ReportInterval::daily, 1, "2026-03-29 10:15:00.000"},
      {DateTime::local(2026, 3, 25, 10, 15), ReportInterval::weekly, 1, "2026-04-01 10:15:00.000"},
      {DateTime::local(2026, 3, 25, 10, 15), ReportInterval::weekly, -1, "2026-03-18 10:15:00.000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(iso(report_ranges::shift(c.selected, c.interval, c.delta)), c.want)
        << iso(c.selected) << " " << report_ranges::intervalName(c.interval) << " " << c.delta;
}

TEST_F(ReportRangesTest, PickerBoundsAndAllocationLabels) {
  EXPECT_EQ(iso(report_ranges::firstPickableDay()), "2020-01-01 00:00:00.000");
  EXPECT_EQ(iso(report_ranges::lastPickableDay(DateTime::local(2026, 6, 15, 18))), "2027-06-15 00:00:00.000");
  EXPECT_EQ(report_ranges::allocationLabels(ReportInterval::daily, DateTime::local(2026, 3, 1)),
            std::make_pair(std::string("Feb 28"), std::string("Mar 1")));
  EXPECT_EQ(report_ranges::allocationLabels(ReportInterval::weekly, DateTime::local(2026, 3, 1)),
            std::make_pair(std::string("Prev Week"), std::string("This Week")));
  EXPECT_EQ(report_ranges::allocationLabels(ReportInterval::yearly, DateTime::local(2026, 3, 1)),
            std::make_pair(std::string("Prev Year"), std::string("This Year")));
}

}  // namespace
}  // namespace tovra
