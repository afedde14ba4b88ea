#include "app/services/dashboard/focus_band.h"

#include <gtest/gtest.h>

#include <limits>

namespace tovra {
namespace {

TEST(FocusBand, BandsCompareTheRealScoreWhileTheNumberIsCut) {
  struct Case {
    double score;
    int whole;
    const char* band;
  };
  const Case cases[] = {
      {100, 100, "Deep Flow"},        {90, 90, "Deep Flow"},         {89.9, 89, "Strong Focus"},
      {75, 75, "Strong Focus"},       {50, 50, "Solid Focus"},       {25, 25, "Building Momentum"},
      {24.99, 24, "Getting Started"}, {0, 0, "Getting Started"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(focusScoreWhole(c.score), c.whole) << c.score;
    EXPECT_EQ(focusBandLabel(c.score), c.band) << c.score;
  }
  EXPECT_EQ(focusScoreWhole(std::numeric_limits<double>::quiet_NaN()), 0);
}

}  // namespace
}  // namespace tovra
