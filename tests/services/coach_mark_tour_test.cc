#include "app/services/coach_mark_tour.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tovra
