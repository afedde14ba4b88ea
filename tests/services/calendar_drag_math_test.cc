// The grid's drag arithmetic: 5-minute steps with halves away from zero, a moved start held within the
// day (never 24:00), rows dropped at the pointer's minute, and resizes that keep 15 minutes and never
// fail, even for a stored window whose end lies far before its start.
#include "app/services/calendar_drag_math.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tovra {
namespace {

using namespace calendar_drag;

TEST(CalendarDragMath, PixelsSnapToFiveMinutesWithHalvesAwayFromZero) {
  const struct {
    double pixels;
    std::int64_t want;
  } cases[] = {{2.4, 0}, {2.5, 5}, {-2.4, 0}, {-2.5, -5}, {47, 45}, {47.5, 50}, {-200, -200}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(snapMinutes(c.pixels), c.want) << c.pixels;
}

TEST(CalendarDragMath, AMovedBlockKeepsItsStartWithinTheDroppedColumnsDay) {
  const DateTime thursday = DateTime::local(2026, 3, 5);
  const DateTime friday = DateTime::local(2026, 3, 6);
  const struct {
    const char* what;
    DateTime oldStart;
    DateTime column;
    double pixels;
    DateTime want;
  } cases[] = {
      {"47 px down, same day", DateTime::local(2026, 3, 5, 10, 0), thursday, 47, DateTime::local(2026, 3, 5, 10, 45)},
      {"47 px down, next column", DateTime::local(2026, 3, 5, 10, 0), friday, 47, DateTime::local(2026, 3, 6, 10, 45)},
      {"23:40 + 30 px stops at 23:55", DateTime::local(2026, 3, 5, 23, 40), thursday, 30, DateTime::local(2026, 3, 5, 23, 55)},
      {"00:10 - 60 px stops at 00:00", DateTime::local(2026, 3, 5, 0, 10), thursday, -60, thursday},
      {"seconds of the old start dropped", DateTime::local(2026, 3, 5, 9, 0, 31), thursday, 10, DateTime::local(2026, 3, 5, 9, 10)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(movedStart(c.oldStart, c.column, snapMinutes(c.pixels)).microsecondsSinceEpoch(),
              c.want.microsecondsSinceEpoch())
        << c.what;
}

TEST(CalendarDragMath, ARowDroppedAt607PixelsStartsAt1007AndLastsItsEstimateOrHalfAnHour) {
  const DateTime day = DateTime::local(2026, 3, 5);
  EXPECT_EQ(dropStart(day, 607).microsecondsSinceEpoch(), DateTime::local(2026, 3, 5, 10, 7).microsecondsSinceEpoch());
  EXPECT_EQ(dropStart(day, 606.5).microsecondsSinceEpoch(), DateTime::local(2026, 3, 5, 10, 7).microsecondsSinceEpoch());
  EXPECT_EQ(copyMinutes(models::Task{.title = "no estimate"}), 30);
  EXPECT_EQ(copyMinutes(models::Task{.title = "estimated", .estimatedDurationMinutes = 45}), 45);
}

TEST(CalendarDragMath, AResizeKeepsFifteenMinutesAtMostADayLaterAndNeverFails) {
  const struct {
    const char* what;
    double dy;
    std::int64_t window;
    std::int64_t want;
  } cases[] = {
      {"2 px changes nothing", 2, 60, 0},
      {"2.5 px already adds 5", 2.5, 60, 5},
      {"3 px adds 5", 3, 60, 5},
      {"a 10-minute task's first move", 0, 10, 5},
      {"60 minutes up by 200 px", -200, 60, -45},
      {"held at a day later", 5000, 60, 1440},
      {"crossed bounds give start + 15", 0, -1500, 1515},
      {"crossed bounds whatever the move", -3000, -1500, 1515},
  };
  for (const auto& c : cases) EXPECT_EQ(resizeMinutes(c.dy, c.window), c.want) << c.what;
  const DateTime start = DateTime::local(2026, 3, 5, 10, 0);
  EXPECT_EQ(windowMinutes(start, start + std::chrono::seconds(451)), 7);
  EXPECT_EQ(windowMinutes(start, start - std::chrono::minutes(1500)), -1500);
}

}  // namespace
}  // namespace tovra
