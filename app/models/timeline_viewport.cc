#include "app/models/timeline_viewport.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tovra::models {
namespace {

// Whole numbers keep one decimal place ("600.0"), others the shortest exact form ("12.5").
std::string formatNumber(double value) {
  char buffer[64];
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1).ptr;
    return std::string(buffer, end);
  }
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

}  // namespace

TimelineViewport::TimelineViewport(double start, double span) {
  // std::clamp passes NaN through, which would then poison every later zoom and pan.
  if (!std::isfinite(start) || !std::isfinite(span)) {
    start = 0;
    span = kMaxSpan;
  }
  _span = std::clamp(span, kMinSpan, kMaxSpan);
  _start = std::clamp(start, 0.0, kMaxSpan - _span);
}

TimelineViewport TimelineViewport::zoomBy(double factor, double anchor) const {
  if (!std::isfinite(factor) || !std::isfinite(anchor)) return *this;
  const double newSpan = std::clamp(_span * factor, kMinSpan, kMaxSpan);
  return TimelineViewport(_start + anchor * _span - anchor * newSpan, newSpan);
}

TimelineViewport TimelineViewport::panByFraction(double fraction) const {
  if (!std::isfinite(fraction)) return *this;
  return TimelineViewport(_start + fraction * _span, _span);
}

double TimelineViewport::tickIntervalMinutes() const {
  for (double step : {1.0, 5.0, 15.0, 30.0, 60.0, 120.0})
    if (_span / step <= 12) return step;
  return 120;
}

std::string TimelineViewport::toString() const {
  return "TimelineViewport(start: " + formatNumber(_start) + ", span: " + formatNumber(_span) + ")";
}

}  // namespace tovra::models
