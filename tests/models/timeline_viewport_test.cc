#include "app/models/timeline_viewport.h"

#include <gtest/gtest.h>

#include <limits>

namespace tovra::models {
namespace {

TEST(TimelineViewport, ConstructorClampsSpanThenStart) {
  struct Case {
    double start, span, wantStart, wantSpan;
  };
  const Case cases[] = {
      {0, 10, 0, 15},         {1400, 60, 1380, 60}, {-30, 120, 0, 120},
      {500, 5000, 0, 1440},   {1430, 10, 1425, 15}, {600, 120, 600, 120},
  };
  for (const auto& c : cases) {
    TimelineViewport v(c.start, c.span);
    EXPECT_EQ(v, TimelineViewport(c.wantStart, c.wantSpan)) << v.toString();
    EXPECT_DOUBLE_EQ(v.start(), c.wantStart);
    EXPECT_DOUBLE_EQ(v.span(), c.wantSpan);
  }
}

TEST(TimelineViewport, ZoomKeepsTheAnchorAndPanMovesByFractions) {
  const TimelineViewport v(600, 120);
  EXPECT_EQ(v.zoomBy(0.5, 0.5), TimelineViewport(630, 60));
  EXPECT_EQ(v.zoomBy(0.5, 0), TimelineViewport(600, 60));
  EXPECT_EQ(v.zoomBy(0.01, 1), TimelineViewport(705, 15)) << "span clamped to 15, anchor kept at the right edge";
  EXPECT_EQ(v.zoomBy(100, 0.5), TimelineViewport(0, 1440));
  EXPECT_EQ(TimelineViewport(1380, 60).zoomBy(2, 1), TimelineViewport(1320, 120));
  EXPECT_EQ(v.panByFraction(0.25), TimelineViewport(630, 120));
  EXPECT_EQ(v.panByFraction(-10), TimelineViewport(0, 120));
  EXPECT_EQ(v.panByFraction(10), TimelineViewport(1320, 120));
}

TEST(TimelineViewport, AValueThatIsNotFiniteNeverReachesTheWindow) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const TimelineViewport v(600, 120);
  for (double bad : {nan, inf, -inf}) {
    EXPECT_EQ(TimelineViewport(bad, 120), TimelineViewport(0, 1440)) << bad;
    EXPECT_EQ(TimelineViewport(600, bad), TimelineViewport(0, 1440)) << bad;
    EXPECT_EQ(v.zoomBy(bad, 0.5), v) << "factor " << bad;
    EXPECT_EQ(v.zoomBy(0.5, bad), v) << "anchor " << bad;
    EXPECT_EQ(v.panByFraction(bad), v) << "fraction " << bad;
  }
}

TEST(TimelineViewport, TickSteps) {
  struct Case {
    double span, step;
  };
  const Case cases[] = {{15, 5},   {60, 5},    {61, 15},   {180, 15}, {181, 30},
                        {360, 30}, {720, 60},  {721, 120}, {1440, 120}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(TimelineViewport(0, c.span).tickIntervalMinutes(), c.step) << c.span;
}

TEST(TimelineViewport, Text) {
  EXPECT_EQ(TimelineViewport(600, 120).toString(), "TimelineViewport(start: 600.0, span: 120.0)");
  EXPECT_EQ(TimelineViewport(612.5, 15).toString(), "TimelineViewport(start: 612.5, span: 15.0)");
}

}  // namespace
}  // namespace tovra::models
