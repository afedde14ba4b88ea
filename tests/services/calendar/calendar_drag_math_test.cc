// The grid's drag arithmetic: 5-minute steps with halves away from zero, a moved start held within the
// day (never 24:00), rows dropped at the pointer's minute, and resizes that keep 15 minutes and never
// fail, even for a stored window whose end lies far before its start.
#include "app/services/calendar/calendar_drag_math.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/test_env.h"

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

// Berlin's clocks go forward at 02:00 on 29 Mar 2026 (a 23-hour day) and back at 03:00 on 25 Oct 2026
// (a 25-hour day). The grid's rows are wall-clock minutes, so moves, drops and resizes count them too.
TEST(CalendarDragMath, OnClockChangeDaysMovesDropsAndResizesStoreWhatTheLabelsSay) {
  testing::ScopedTimeZone tz{"Europe/Berlin"};
  const DateTime spring = DateTime::local(2026, 3, 29);
  const DateTime autumn = DateTime::local(2026, 10, 25);
  const DateTime secondRun = DateTime::utc(2026, 10, 25, 1, 30).toLocal();  // 02:30 after the clocks went back
  const struct {
    const char* what;
    DateTime oldStart;
    DateTime column;
    std::int64_t minutes;
    DateTime want;
  } moves[] = {
      {"29 Mar: 10:00 moved by 0", DateTime::local(2026, 3, 29, 10, 0), spring, 0, DateTime::local(2026, 3, 29, 10, 0)},
      {"29 Mar: 10:00 moved by 45", DateTime::local(2026, 3, 29, 10, 0), spring, 45, DateTime::local(2026, 3, 29, 10, 45)},
      {"29 Mar: 01:30 moved by 90 crosses the gap", DateTime::local(2026, 3, 29, 1, 30), spring, 90,
       DateTime::local(2026, 3, 29, 3, 0)},
      {"29 Mar: 23:40 + 30 stops at 23:55", DateTime::local(2026, 3, 29, 23, 40), spring, 30,
       DateTime::local(2026, 3, 29, 23, 55)},
      {"28 Mar 10:00 sideways into 29 Mar", DateTime::local(2026, 3, 28, 10, 0), spring, 0,
       DateTime::local(2026, 3, 29, 10, 0)},
      {"25 Oct: 10:00 moved by 0", DateTime::local(2026, 10, 25, 10, 0), autumn, 0, DateTime::local(2026, 10, 25, 10, 0)},
      {"25 Oct: 23:40 + 30 stops at 23:55", DateTime::local(2026, 10, 25, 23, 40), autumn, 30,
       DateTime::local(2026, 10, 25, 23, 55)},
      {"25 Oct: the repeated 02:30 moved by 0 stays", secondRun, autumn, 0, secondRun},
      {"24 Oct 10:00 sideways into 25 Oct", DateTime::local(2026, 10, 24, 10, 0), autumn, 0,
       DateTime::local(2026, 10, 25, 10, 0)},
      {"25 Oct 10:00 sideways into 26 Oct", DateTime::local(2026, 10, 25, 10, 0), DateTime::local(2026, 10, 26), 0,
       DateTime::local(2026, 10, 26, 10, 0)},
  };
  for (const auto& c : moves) EXPECT_EQ(movedStart(c.oldStart, c.column, c.minutes), c.want) << c.what;

  const struct {
    const char* what;
    DateTime column;
    double y;
    DateTime want;
  } drops[] = {
      {"29 Mar at 607 px", spring, 607, DateTime::local(2026, 3, 29, 10, 7)},
      {"25 Oct at 607 px", autumn, 607, DateTime::local(2026, 10, 25, 10, 7)},
      {"25 Oct at 1380 px", autumn, 1380, DateTime::local(2026, 10, 25, 23, 0)},
      {"25 Oct, last half pixel", autumn, 1439.6, DateTime::local(2026, 10, 25, 23, 59)},
      {"29 Mar, last half pixel", spring, 1439.9, DateTime::local(2026, 3, 29, 23, 59)},
      {"an ordinary day, last half pixel", DateTime::local(2026, 3, 5), 1439.5, DateTime::local(2026, 3, 5, 23, 59)},
      {"above the column", autumn, -3, autumn},
  };
  for (const auto& c : drops) EXPECT_EQ(dropStart(c.column, c.y), c.want) << c.what;

  // 01:00–04:00 on 29 Mar lasts two real hours but three rows; a resize counts rows.
  const DateTime one = DateTime::local(2026, 3, 29, 1, 0);
  const DateTime four = DateTime::local(2026, 3, 29, 4, 0);
  EXPECT_EQ(windowMinutes(one, four), 180);
  EXPECT_EQ(resizeMinutes(-200, windowMinutes(one, four)), -165) << "15 rows stay";
  EXPECT_EQ(resizedEnd(four, -165), DateTime::local(2026, 3, 29, 1, 15));
  EXPECT_EQ(resizedEnd(four, 0), four);
  EXPECT_EQ(windowMinutes(DateTime::local(2026, 10, 25, 1, 0), secondRun), 90);
  EXPECT_EQ(resizedEnd(secondRun, 0), secondRun);
  EXPECT_EQ(resizedEnd(DateTime::local(2026, 10, 25, 23, 0), 45), DateTime::local(2026, 10, 25, 23, 45));
  // The pill's start while dragging: the wall clock moved, as the drop will store it.
  EXPECT_EQ(movedBy(DateTime::local(2026, 3, 29, 1, 30), 90), DateTime::local(2026, 3, 29, 3, 0));
  EXPECT_EQ(movedBy(DateTime::local(2026, 10, 25, 1, 30), 120), DateTime::local(2026, 10, 25, 3, 30));
}

// A moved block keeps its real length, so a window that lands across the skipped hour ends an hour
// later or earlier on the wall clock than its old end moved by the drag; the pill must show that end.
TEST(CalendarDragMath, ADraggedBlocksPillEndsWhereTheDropKeepsItsLength) {
  testing::ScopedTimeZone tz{"Europe/Berlin"};
  const struct {
    const char* what;
    DateTime start, end;
    std::int64_t minutes;
    DateTime wantEnd;
  } cases[] = {
      {"29 Mar 00:30–01:30 moved down 90 onto the gap", DateTime::local(2026, 3, 29, 0, 30),
       DateTime::local(2026, 3, 29, 1, 30), 90, DateTime::local(2026, 3, 29, 4, 0)},
      {"29 Mar 01:30–03:30, one real hour, moved up 60", DateTime::local(2026, 3, 29, 1, 30),
       DateTime::local(2026, 3, 29, 3, 30), -60, DateTime::local(2026, 3, 29, 1, 30)},
      {"an ordinary day 10:00–11:00 moved down 45", DateTime::local(2026, 3, 28, 10, 0),
       DateTime::local(2026, 3, 28, 11, 0), 45, DateTime::local(2026, 3, 28, 11, 45)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(movedEnd(c.start, c.end, c.minutes), c.wantEnd) << c.what;
    const DateTime dropped = movedStart(c.start, c.start, c.minutes);
    EXPECT_EQ(movedEnd(c.start, c.end, c.minutes), dropped + (c.end - c.start)) << c.what << ": as the drop stores it";
  }
}

}  // namespace
}  // namespace tovra
