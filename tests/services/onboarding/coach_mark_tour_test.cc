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
      // Too near the edge: pushed back inside, 20 px from the window's edge.
      {"below at the bottom", {100, 700, 200, 80}, CalloutSide::bottom, {60, 800 - 20 - 150, 280, 150}},
      {"above at the top", {1000, 10, 150, 40}, CalloutSide::top, {1200 - 20 - 280, 20, 280, 150}},
  };
  for (const auto& c : cases) EXPECT_EQ(tourCalloutRect(c.target, c.side, 280, 150, window), c.want) << c.name;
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
