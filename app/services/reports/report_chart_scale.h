// The reports charts' numbers and texts that do not depend on pixels: hour texts, the allocation
// chart's value axis and the trend chart's hours axis, label stride and dots.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tovra::report_chart_scale {

// Hours as "0h", "30m", "2h", "2h 31m": whole minutes, halves away from zero.
std::string formatHours(double hours);
// The trend tooltip's duration: "45m", "2h 0m" (minutes shown also when 0).
std::string formatTrendDuration(double hours);
// The allocation chart's value axis: from 0 to `top` in equal steps of 1, 2 or 5 times a power of ten,
// at most five of them, over the larger total (at least 5 h). Every step has a gridline and a label, so
// a label always sits on its line.
struct AllocationAxis {
  double top = 0;
  double step = 0;
  friend bool operator==(const AllocationAxis&, const AllocationAxis&) = default;
};
AllocationAxis allocationAxis(double previousTotal, double currentTotal);
// The trend chart's gridlines: those of the score's 0, 25, 50, 75 and 100.
inline constexpr int kTrendGridSteps = 4;
// The hours on those gridlines, from 0 up: the smallest step of 1, 1.5, 2, 3, 4, 5, 6 or 8 times a power
// of ten (whole hours) whose fourth reaches the largest focus hours, at least 8. Steps that close keep
// the top under 1.5 times the largest value, so the line never lies in the chart's bottom half.
std::vector<double> trendHoursTicks(double largestFocusHours);
// Every how many points a bottom label is drawn: max(1, n div 7).
std::size_t trendLabelStride(std::size_t points);
bool trendShowsDots(std::size_t points);

}  // namespace tovra::report_chart_scale
