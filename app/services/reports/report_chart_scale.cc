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

namespace {

// The smallest step of 1, 2 or 5 times a power of ten that reaches `largest` in at most `maxSteps`.
double roundStep(double largest, double maxSteps) {
  for (double magnitude = 1;; magnitude *= 10) {
    for (double m : {1.0, 2.0, 5.0}) {
      const double step = m * magnitude;
      // A value a rounding error above a whole step takes no step of its own.
      if (std::ceil(largest / step - 1e-9) <= maxSteps) return step;
    }
  }
}

// The smallest whole-hour step of 1, 1.5, 2, 3, 4, 5, 6 or 8 times a power of ten that reaches
// `largest` (at least 1) in `steps`.
double trendStep(double largest, int steps) {
  for (double magnitude = 1;; magnitude *= 10) {
    for (double m : {1.0, 1.5, 2.0, 3.0, 4.0, 5.0, 6.0, 8.0}) {
      const double step = m * magnitude;
      if (step != std::floor(step)) continue;  // 1.5 h would label half hours
      if (step * steps >= largest - 1e-9) return step;
    }
  }
}

}  // namespace

AllocationAxis allocationAxis(double previousTotal, double currentTotal) {
  constexpr double kMaxSteps = 5;
  double largest = std::max({5.0, previousTotal, currentTotal});
  if (!std::isfinite(largest)) largest = 5;
  const double step = roundStep(largest, kMaxSteps);
  return {std::ceil(largest / step - 1e-9) * step, step};
}

std::vector<double> trendHoursTicks(double largestFocusHours) {
  double largest = std::max(8.0, largestFocusHours);
  if (!std::isfinite(largest)) largest = 8;
  const double step = trendStep(largest, kTrendGridSteps);
  std::vector<double> ticks;
  for (int i = 0; i <= kTrendGridSteps; ++i) ticks.push_back(step * i);
  return ticks;
}

std::size_t trendLabelStride(std::size_t points) { return std::max<std::size_t>(1, points / 7); }

bool trendShowsDots(std::size_t points) { return points < 16; }

}  // namespace tovra::report_chart_scale
