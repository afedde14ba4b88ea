// The reports charts' numbers and texts that do not depend on pixels: hour texts, the allocation
// chart's value axis and the trend chart's hour scale, label stride and dots.
#pragma once

#include <cstddef>
#include <string>

namespace tovra::report_chart_scale {

// Hours as "0h", "30m", "2h", "2h 31m": whole minutes, halves away from zero.
std::string formatHours(double hours);
// The trend tooltip's duration: "45m", "2h 0m" (minutes shown also when 0).
std::string formatTrendDuration(double hours);
// The allocation chart's axis top: the larger total rounded up to a multiple of 5, at least 5.
double allocationTop(double previousTotal, double currentTotal);
// Whether the value axis labels `value`: whole multiples of ceil(top / 4) within 0..top.
bool allocationLabelShown(double value, double top);
// The trend chart's hour scale: the largest focus hours, at least 8, rounded up to an even number.
double trendHoursScale(double largestFocusHours);
// Every how many points a bottom label is drawn: max(1, n div 7).
std::size_t trendLabelStride(std::size_t points);
bool trendShowsDots(std::size_t points);

}  // namespace tovra::report_chart_scale
