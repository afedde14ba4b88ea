#include "app/services/reports/report_chart_scale.h"

#include <algorithm>
#include <cmath>

namespace tovra::report_chart_scale {

std::string formatHours(double hours) {
  const long minutes = std::lround(hours * 60);
  if (minutes == 0) return "0h";
  const long h = minutes / 60, m = minutes % 60;
  if (h == 0) return std::to_string(m) + "m";
  if (m == 0) return std::to_string(h) + "h";
  return std::to_string(h) + "h " + std::to_string(m) + "m";
}

std::string formatTrendDuration(double hours) {
  const long minutes = std::lround(hours * 60);
  if (minutes < 60) return std::to_string(minutes) + "m";
  return std::to_string(minutes / 60) + "h " + std::to_string(minutes % 60) + "m";
}

double allocationTop(double previousTotal, double currentTotal) {
  const double largest = std::max(previousTotal, currentTotal);
  return std::max(5.0, std::ceil(largest / 5) * 5);
}

bool allocationLabelShown(double value, double top) {
  if (value < 0 || value > top + 1e-9) return false;
  const double k = std::ceil(top / 4);
  const double ratio = value / k;
  return std::fabs(ratio - std::round(ratio)) < 1e-9;
}

double trendHoursScale(double largestFocusHours) {
  const double h = std::max(8.0, largestFocusHours);
  return std::ceil(h / 2) * 2;
}

std::size_t trendLabelStride(std::size_t points) { return std::max<std::size_t>(1, points / 7); }

bool trendShowsDots(std::size_t points) { return points < 16; }

}  // namespace tovra::report_chart_scale
