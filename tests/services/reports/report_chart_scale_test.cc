// The reports charts' hour texts and scales.
#include "app/services/reports/report_chart_scale.h"

#include <gtest/gtest.h>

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

TEST(ReportChartScale, AllocationAxisTopAndItsLabelledValues) {
  struct Case {
    double previous, current, top;
    std::vector<double> labelled;
  };
  const Case cases[] = {
      {3.2, 7.9, 10, {0, 3, 6, 9}},
      {0, 0, 5, {0, 2, 4}},
      {20, 12, 20, {0, 5, 10, 15, 20}},
  };
  for (const Case& c : cases) {
    const double top = allocationTop(c.previous, c.current);
    EXPECT_EQ(top, c.top) << c.previous << " / " << c.current;
    std::vector<double> labelled;
    for (double v = 0; v <= top + 11; v += 0.5)
      if (allocationLabelShown(v, top)) labelled.push_back(v);
    EXPECT_EQ(labelled, c.labelled) << "top " << top;
  }
}

TEST(ReportChartScale, TrendHourScaleStrideAndDots) {
  EXPECT_EQ(trendHoursScale(0), 8);
  EXPECT_EQ(trendHoursScale(8), 8);
  EXPECT_EQ(trendHoursScale(9.3), 10);
  EXPECT_EQ(trendHoursScale(10.2), 12);
  EXPECT_EQ(trendLabelStride(30), 4u);
  EXPECT_EQ(trendLabelStride(12), 1u);
  EXPECT_EQ(trendLabelStride(7), 1u);
  EXPECT_FALSE(trendShowsDots(30));
  EXPECT_TRUE(trendShowsDots(12));
  EXPECT_FALSE(trendShowsDots(16));
}

}  // namespace
}  // namespace tovra
