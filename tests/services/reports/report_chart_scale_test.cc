// The reports charts' hour texts and scales.
#include "app/services/reports/report_chart_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tovra {
namespace {

using namespace report_chart_scale;

TEST(ReportChartScale, HourTextsRoundToWholeMinutes) {
  struct Case {
    double hours;
    const char* want;
  };
  const Case cases[] = {{0.004, "0h"}, {0.5, "30m"}, {2.0, "2h"}, {2.51, "2h 31m"}, {2.0 + 5.0 / 60, "2h 5m"},
                        {1234 + 56.0 / 60, "1234h 56m"}};
  for (const Case& c : cases) EXPECT_EQ(formatHours(c.hours), c.want) << c.hours;
  EXPECT_EQ(formatTrendDuration(0.75), "45m");
  EXPECT_EQ(formatTrendDuration(2.0), "2h 0m");
}

// Gridlines once fell at quarters of the top and labels at multiples of ceil(top / 4), so a label sat
// beside its line (297h, 594h, 891h on a year). One round step now serves both.
TEST(ReportChartScale, AllocationAxisRunsInRoundStepsThatCarryBothLineAndLabel) {
  struct Case {
    double previous, current;
    AllocationAxis want;
  };
  const Case cases[] = {
      {3.2, 7.9, {8, 2}},         // was top 10, lines every 2.5, labels every 3
      {0, 0, {5, 1}},             // nothing tracked: 0h to 5h
      {20, 12, {20, 5}},
      {11.9, 8.1, {15, 5}},       // a day: was lines every 3.75, labels 0h, 4h, 8h, 12h
      {61, 44, {80, 20}},
      {95, 1183.8, {1500, 500}},  // a year: was 0h, 297h, 594h, 891h
      {40, 40.0000000001, {40, 10}},
      {std::numeric_limits<double>::infinity(), 3, {5, 1}},
  };
  for (const Case& c : cases) {
    const AllocationAxis axis = allocationAxis(c.previous, c.current);
    EXPECT_EQ(axis, c.want) << c.previous << " / " << c.current;
    // Whole hours on every line, and no more than five steps.
    const double steps = axis.top / axis.step;
    EXPECT_EQ(steps, std::round(steps)) << c.current;
    EXPECT_LE(steps, 5) << c.current;
  }
}

// The hours axis shares the score's four gridlines. Its steps once came from 1, 2 and 5 only, so 8.01 h
// took a 0-20 h axis and the line lay in the bottom 40 % of the chart.
TEST(ReportChartScale, TrendHoursAxisTopStaysWithinHalfAgainTheLargestValueOnWholeHours) {
  struct Case {
    double largest;
    std::vector<double> ticks;
  };
  const Case cases[] = {
      {0, {0, 2, 4, 6, 8}},  // nothing tracked: the least scale, 8 h
      {8, {0, 2, 4, 6, 8}},
      {8.0000000001, {0, 2, 4, 6, 8}},
      {8.01, {0, 3, 6, 9, 12}},  // was 0h to 20h
      {9.3, {0, 3, 6, 9, 12}},   // was 0h to 20h
      {13, {0, 4, 8, 12, 16}},   // was 0h to 20h
      {20, {0, 5, 10, 15, 20}},
      {31.5, {0, 8, 16, 24, 32}},
      {40.01, {0, 15, 30, 45, 60}},  // 10 h steps would double the top
      {131, {0, 40, 80, 120, 160}},  // was 0h to 200h
      {1183.8, {0, 300, 600, 900, 1200}},
      {std::numeric_limits<double>::infinity(), {0, 2, 4, 6, 8}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trendHoursTicks(c.largest), c.ticks) << c.largest;
  }
  // Every largest value from 8 h to 2000 h: whole-hour ticks, the top within 1.5 times the value.
  for (double largest = 8; largest < 2000; largest = largest * 1.01 + 0.003) {
    const std::vector<double> ticks = trendHoursTicks(largest);
    ASSERT_EQ(ticks.size(), 5u);
    EXPECT_EQ(ticks[1], std::floor(ticks[1])) << largest;
    EXPECT_GE(ticks.back(), largest) << largest;
    EXPECT_LE(ticks.back(), 1.5 * largest) << largest;
  }
}

TEST(ReportChartScale, TrendLabelStrideAndDots) {
  EXPECT_EQ(trendLabelStride(30), 4u);
  EXPECT_EQ(trendLabelStride(12), 1u);
  EXPECT_EQ(trendLabelStride(7), 1u);
  EXPECT_FALSE(trendShowsDots(30));
  EXPECT_TRUE(trendShowsDots(12));
  EXPECT_FALSE(trendShowsDots(16));
}

}  // namespace
}  // namespace tovra
