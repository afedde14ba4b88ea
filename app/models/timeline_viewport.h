// TimelineViewport: the visible part of a day on the timeline, in minutes after local midnight.
// Always 15 <= span <= 1440 and 0 <= start <= 1440 - span; the constructor clamps to keep it so, and
// takes the whole day for a value that is not finite. A zoom or pan by a value that is not finite
// changes nothing.
#pragma once

#include <string>

namespace tovra::models {

class TimelineViewport {
 public:
  static constexpr double kMinSpan = 15;
  static constexpr double kMaxSpan = 1440;

  TimelineViewport(double start, double span);

  double start() const { return _start; }
  double span() const { return _span; }

  // Scales the span by `factor`, keeping the point at fraction `anchor` of the view where it was.
  TimelineViewport zoomBy(double factor, double anchor) const;
  // Moves the view by `fraction` of its span.
  TimelineViewport panByFraction(double fraction) const;
  // The first of 1, 5, 15, 30, 60 and 120 minutes that gives at most 12 ticks; 120 when none does.
  double tickIntervalMinutes() const;

  // "TimelineViewport(start: 600.0, span: 120.0)".
  std::string toString() const;

  friend bool operator==(const TimelineViewport&, const TimelineViewport&) = default;

 private:
  double _start;
  double _span;
};

}  // namespace tovra::models
