#include "app/services/onboarding/coach_mark_tour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tovra {
namespace {

struct Calls {
  int finished = 0;
  int skipped = 0;
};

CoachMarkTour tourOf(std::size_t count, Calls& calls, bool skipEnds = true) {
  return CoachMarkTour(
      count, [&calls] { ++calls.finished; },
      [&calls, skipEnds] {
        ++calls.skipped;
        return skipEnds;
      });
}

TEST(CoachMarkTourTest, NextWalksTheTargetsInOrderAndPassingTheLastFinishes) {
  Calls calls;
  auto tour = tourOf(3, calls);
  int changes = 0;
  tour.setOnChanged([&] { ++changes; });
  EXPECT_TRUE(tour.isOpen());
  EXPECT_EQ(tour.currentIndex(), 0u);
  tour.next();
  tour.next();
  EXPECT_EQ(tour.currentIndex(), 2u);
  EXPECT_EQ(calls.finished, 0);
  tour.next();
  EXPECT_FALSE(tour.isOpen());
  EXPECT_EQ(calls.finished, 1);
  EXPECT_EQ(changes, 3);
  tour.next();  // closed: nothing more
  tour.skip();
  EXPECT_EQ(calls.finished, 1);
  EXPECT_EQ(calls.skipped, 0);
}

TEST(CoachMarkTourTest, SkipThatAnswersYesClosesWithoutFinishing) {
  Calls calls;
  auto tour = tourOf(5, calls);
  tour.next();
  tour.skip();
  EXPECT_FALSE(tour.isOpen());
  EXPECT_EQ(calls.skipped, 1);
  EXPECT_EQ(calls.finished, 0);
}

TEST(CoachMarkTourTest, SkipThatAnswersNoMovesOnAndFinishesAfterTheLast) {
  Calls calls;
  auto tour = tourOf(2, calls, /*skipEnds=*/false);
  tour.skip();
  EXPECT_TRUE(tour.isOpen());
  EXPECT_EQ(tour.currentIndex(), 1u);
  tour.skip();
  EXPECT_FALSE(tour.isOpen());
  EXPECT_EQ(calls.finished, 1);
  EXPECT_EQ(calls.skipped, 2);
}

TEST(CoachMarkTourTest, ATourWithoutTargetsIsNeverOpen) {
  Calls calls;
  auto tour = tourOf(0, calls);
  EXPECT_FALSE(tour.isOpen());
  tour.next();
  EXPECT_EQ(calls.finished, 0);
}

TEST(TourLayoutTest, CalloutGoesBesideTheCutoutAndStaysInsideTheWindow) {
  const TourRect window{0, 0, 1200, 800};
  struct Case {
    const char* name;
    TourRect target;
    CalloutSide side;
    TourRect want;
  };
  const Case cases[] = {
      // Right of a rail item: top-aligned with the cut-out, 20 px beyond its edge.
      {"right", {8, 600, 36, 36}, CalloutSide::right, {8 + 36 + 16 + 20, 600 - 16, 280, 150}},
      {"below, centred", {300, 100, 600, 200}, CalloutSide::bottom, {600 - 140, 100 + 200 + 16 + 20, 280, 150}},
      {"above, centred", {300, 500, 600, 200}, CalloutSide::top, {600 - 140, 500 - 16 - 20 - 150, 280, 150}},
      {"left", {900, 300, 100, 100}, CalloutSide::left, {900 - 16 - 20 - 280, 350 - 75, 280, 150}},
      // Too near the edge along the side: pushed back inside, 20 px from the window's edge.
      {"below, at the right edge", {1000, 100, 180, 40}, CalloutSide::bottom, {1200 - 20 - 280, 100 + 40 + 16 + 20, 280, 150}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tourCalloutRect(tourCutout(c.target), c.side, 280, 150, window), c.want) << c.name;
}

// A callout once kept to its side and was pushed back inside the window, over the target it explains.
TEST(TourLayoutTest, ACalloutWithoutRoomOnItsSideGoesToAnotherAndNeverOverTheHole) {
  const TourRect window{0, 0, 1280, 720};
  struct Case {
    const char* name;
    TourRect hole;
    CalloutSide side;
    TourRect want;
  };
  const Case cases[] = {
      // The dashboard's focus metrics card, low at the right: no room below, so above it.
      {"below at the bottom: above", {662, 335, 606, 361}, CalloutSide::bottom, {825, 335 - 20 - 200, 280, 200}},
      {"above at the top: below", {920, 21, 348, 66}, CalloutSide::top, {920 + 174 - 140, 21 + 66 + 20, 280, 200}},
      {"right at the right edge: left", {1000, 300, 200, 100}, CalloutSide::right, {1000 - 20 - 280, 250, 280, 200}},
      // A card as wide as the window with no room above or below: beside it is none either; over it
      // where it covers least, the top side's place pushed inside.
      {"no room anywhere: the least cover", {40, 150, 1200, 520}, CalloutSide::top, {500, 20, 280, 200}},
  };
  for (const Case& c : cases) {
    const TourRect placed = tourCalloutRect(c.hole, c.side, 280, 200, window);
    EXPECT_EQ(placed, c.want) << c.name;
  }
}

// The hole's padding once ran across the control next to a rail item (the avatar under the tracking
// indicator): it stops half way through the gap to a nearer neighbour.
TEST(TourLayoutTest, TheHoleStopsHalfWayToANeighbourNearerThanItsPadding) {
  const TourRect indicator{4, 580, 44, 40};
  struct Case {
    const char* name;
    std::vector<TourRect> neighbours;
    TourRect want;
  };
  const Case cases[] = {
      {"none", {}, {4 - 16, 580 - 16, 44 + 32, 40 + 32}},
      {"the avatar 4 below", {{4, 624, 44, 40}}, {4 - 16, 580 - 16, 44 + 32, 40 + 16 + 2}},
      {"a slot touching above and one far below", {{4, 536, 44, 44}, {4, 700, 44, 44}},
       {4 - 16, 580, 44 + 32, 40 + 16}},
      {"a control 10 to the right", {{58, 585, 30, 30}}, {4 - 16, 580 - 16, 44 + 16 + 5, 40 + 32}},
      // What the target lies on (its card, the screen) overlaps it: no neighbour.
      {"the container behind it", {{0, 0, 52, 720}}, {4 - 16, 580 - 16, 44 + 32, 40 + 32}},
      // Out of the padding's reach: no change.
      {"a control 40 below", {{4, 660, 44, 40}}, {4 - 16, 580 - 16, 44 + 32, 40 + 32}},
      // Diagonal: it gives way on the side of the wider gap.
      {"a control 6 left and 12 above", {{-40, 530, 38, 38}}, {4 - 16, 580 - 6, 44 + 32, 40 + 6 + 16}},
  };
  for (const Case& c : cases) EXPECT_EQ(tourCutout(indicator, c.neighbours), c.want) << c.name;
}

// Skip once sat in the top right corner whatever was there: the reports' interval chips (the first
// target) and the dashboard's refresh button.
TEST(TourLayoutTest, SkipTakesTheFirstCornerThatCoversNoTargetCalloutOrControl) {
  const TourRect window{0, 0, 1280, 720};
  const TourRect topRight{1280 - 24 - 70, 20, 70, 36}, bottomRight{1280 - 24 - 70, 720 - 20 - 36, 70, 36},
      topLeft{24, 20, 70, 36}, bottomLeft{24, 720 - 20 - 36, 70, 36};
  const TourRect nowhere{-100, -100, 1, 1};
  struct Case {
    const char* name;
    TourRect hole, callout;
    std::vector<TourRect> controls;
    TourRect want;
  };
  const Case cases[] = {
      {"a hole elsewhere: the top right", {80, 100, 600, 200}, {300, 320, 280, 150}, {}, topRight},
      {"the interval chips' hole at the top right", {918, 21, 350, 66}, {968, 107, 280, 150}, {}, bottomRight},
      {"the refresh button at the top right", {80, 100, 600, 200}, {300, 320, 280, 150}, {{1220, 40, 32, 32}},
       bottomRight},
      {"the right side taken: the top left", {900, 0, 380, 720}, {600, 100, 280, 150}, {}, topLeft},
      {"the rail's buttons at the left too", {900, 0, 380, 720}, {600, 100, 280, 150},
       {{4, 24, 44, 44}, {4, 660, 44, 44}}, topLeft},
      {"only the bottom left free of the tour", {0, 0, 1280, 600}, {1000, 620, 280, 90}, {}, bottomLeft},
      {"no corner free: the top right", {0, 0, 1280, 720}, nowhere, {}, topRight},
  };
  for (const Case& c : cases) EXPECT_EQ(tourSkipRect(70, 36, window, c.hole, c.callout, c.controls), c.want) << c.name;
}

// A target below the fold was highlighted off screen with its callout pushed over the screen's middle.
// A target higher than the page once had its hole's top scrolled to the page's top, leaving its callout
// no room but over the hole (the integrations' list of what can be connected): the callout's room shows.
TEST(TourLayoutTest, TheViewScrollsJustEnoughToShowTheTargetAndItsCalloutsRoom) {
  struct Case {
    const char* name;
    double top, bottom;
    bool calloutBelow;
    double want;
  };
  const Case cases[] = {
      {"already shown", 100, 500, true, 0},
      {"below the fold", 800, 1100, true, 1100 - 700},
      {"above the top", -300, 200, false, -300},
      {"higher than the page, the callout above: its room at the top", 180, 1400, false, 180},
      {"the same scrolled past: back to its room", -500, 900, false, -500},
      {"higher than the page, the callout below: its room at the bottom", 400, 1300, true, 1300 - 700},
  };
  for (const Case& c : cases) EXPECT_EQ(tourScrollDelta(c.top, c.bottom, c.calloutBelow, 700), c.want) << c.name;
}

TEST(TourLayoutTest, CutoutLeaves16PixelsAroundTheTarget) {
  EXPECT_EQ(tourCutout({100, 50, 40, 30}), (TourRect{84, 34, 72, 62}));
}

// The tour's layer once drawn repainted the whole window every frame for its pulse. A frame repaints all
// of it only while something but the pulse changes; else only bands that still hold the whole line.
TEST(TourLayoutTest, AFrameRepaintsTheWholeLayerOnlyWhileMoreThanThePulseChanges) {
  const TourRect hole{100, 80, 400, 120};
  const TourRect moved{100, 90, 400, 120};
  struct Case {
    const char* what;
    bool focusDone;
    std::optional<TourRect> drawn, current;
    bool whole;
    bool bands;
  } cases[] = {
      {"the hole moving or fading in", false, hole, hole, true, false},
      {"the target moved since the last draw", true, hole, moved, true, false},
      {"the target gone since the last draw", true, hole, std::nullopt, true, false},
      {"a hole come back", true, std::nullopt, hole, true, false},
      {"no hole at all", true, std::nullopt, std::nullopt, false, false},
      {"the hole settled: only the pulse", true, hole, hole, false, true},
  };
  for (const Case& c : cases) {
    const TourRepaint repaint = tourFrameRepaint(c.focusDone, c.drawn, c.current);
    EXPECT_EQ(repaint.whole, c.whole) << c.what;
    EXPECT_EQ(!repaint.bands.empty(), c.bands) << c.what;
  }

  const TourRepaint pulse = tourFrameRepaint(true, hole, hole);
  auto covered = [&](double x, double y) {
    for (const TourRect& b : pulse.bands)
      if (x >= b.x && x <= b.right() && y >= b.y && y <= b.bottom()) return true;
    return false;
  };
  // Every point of the line, both edges of its width, along the straight sides and round the corners.
  const double r = kTourHighlightRadius, pi = std::numbers::pi;
  for (double offset : {-kTourHighlightWidth / 2, kTourHighlightWidth / 2}) {
    for (double f = 0; f <= 1; f += 0.05) {
      EXPECT_TRUE(covered(hole.x + r + f * (hole.width - 2 * r), hole.y - offset)) << "top " << f;
      EXPECT_TRUE(covered(hole.x + r + f * (hole.width - 2 * r), hole.bottom() + offset)) << "bottom " << f;
      EXPECT_TRUE(covered(hole.x - offset, hole.y + r + f * (hole.height - 2 * r))) << "left " << f;
      EXPECT_TRUE(covered(hole.right() + offset, hole.y + r + f * (hole.height - 2 * r))) << "right " << f;
      const double a = f * pi / 2;
      const double rr = r + offset;
      EXPECT_TRUE(covered(hole.x + r - rr * std::cos(a), hole.y + r - rr * std::sin(a))) << "corner " << f;
      EXPECT_TRUE(covered(hole.right() - r + rr * std::cos(a), hole.bottom() - r + rr * std::sin(a))) << "corner " << f;
    }
  }
  // Neither the middle of the hole nor the darkness away from it.
  EXPECT_FALSE(covered(hole.x + hole.width / 2, hole.y + hole.height / 2));
  EXPECT_FALSE(covered(hole.x - 20, hole.y - 20));
  EXPECT_FALSE(covered(hole.right() + 20, hole.y + hole.height / 2));
}

}  // namespace
}  // namespace tovra
