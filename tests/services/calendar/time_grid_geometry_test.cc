// Where the time grid puts blocks: one pixel a minute from the column day's midnight, tasks side by
// side where they overlap, narrowed to the left 55 % when the day has events, events on the right.
#include "app/services/calendar/time_grid_geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace tovra {
namespace {

using models::ExternalCalendarEvent;
using models::Task;
using namespace time_grid;

// A column 206 wide draws on W = 200; with events the tasks keep E = 200 × 0.55 − 2 = 108.
constexpr double kColumn = 206;
const DateTime kDay = DateTime::local(2026, 3, 5);

Task at(const char* id, DateTime start, DateTime end) {
  return Task{.id = id, .title = id, .status = "scheduled", .scheduledStart = start, .scheduledEnd = end};
}
Task at(const char* id, int h1, int m1, int h2, int m2) {
  return at(id, DateTime::local(2026, 3, 5, h1, m1), DateTime::local(2026, 3, 5, h2, m2));
}

void expectRect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_DOUBLE_EQ(got.left, want.left) << what;
  EXPECT_DOUBLE_EQ(got.top, want.top) << what;
  EXPECT_DOUBLE_EQ(got.width, want.width) << what;
  EXPECT_DOUBLE_EQ(got.height, want.height) << what;
}

TEST(TimeGridGeometry, TasksShareTheTaskAreaAndEventsNarrowItToTheLeft) {
  struct Case {
    const char* what;
    std::vector<Task> tasks;
    bool events;
    std::vector<Rect> want;
  };
  const Case cases[] = {
      {"alone, no events: the whole drawing width", {at("a", 9, 0, 10, 0)}, false, {{2, 540, 200, 60}}},
      {"alone beside an event: E wide", {at("a", 9, 0, 10, 0)}, true, {{2, 540, 108, 60}}},
      {"three overlapping beside an event: E / 3 − 2 each",
       {at("a", 9, 0, 10, 0), at("b", 9, 15, 10, 0), at("c", 9, 30, 10, 0)},
       true,
       {{2, 540, 34, 60}, {38, 555, 34, 45}, {74, 570, 34, 30}}},
      {"two overlapping, no events: W / 2 − 2 each",
       {at("a", 9, 0, 10, 0), at("b", 9, 30, 11, 0)},
       false,
       {{2, 540, 98, 60}, {102, 570, 98, 90}}},
      {"two minutes: the smallest height", {at("a", 9, 0, 9, 2)}, false, {{2, 540, 200, 4}}},
      {"past midnight: stops at the column's foot",
       {at("a", DateTime::local(2026, 3, 5, 23, 0), DateTime::local(2026, 3, 6, 1, 0))},
       false,
       {{2, 1380, 200, 60}}},
  };
  for (const auto& c : cases) {
    std::vector<Rect> got;
    for (const auto& block : taskBlocks(kDay, c.tasks, kColumn, c.events)) got.push_back(block.rect);
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) expectRect(got[i], c.want[i], c.what + std::string(" #") + std::to_string(i));
  }
}

TEST(TimeGridGeometry, ATaskBelongsToItsStartDayAndAnEventToEveryDayItOverlaps) {
  const Task late = at("late", DateTime::local(2026, 3, 5, 23, 0), DateTime::local(2026, 3, 6, 1, 0));
  const Task startOnly{.id = "start-only", .title = "s", .scheduledStart = DateTime::local(2026, 3, 6, 9, 0)};
  EXPECT_EQ(tasksStartingOn(kDay, {late}).size(), 1u);
  EXPECT_TRUE(tasksStartingOn(kDay.addDays(1), {late}).empty());
  // Taken into its day's list, but without an end it gets no block.
  EXPECT_EQ(tasksStartingOn(kDay.addDays(1), {startOnly}).size(), 1u);
  EXPECT_TRUE(taskBlocks(kDay.addDays(1), {startOnly}, kColumn, false).empty());

  const ExternalCalendarEvent night{.id = "night", .start = DateTime::local(2026, 3, 5, 22, 0), .end = DateTime::local(2026, 3, 6, 2, 0)};
  const ExternalCalendarEvent endsAtMidnight{.id = "evening", .start = DateTime::local(2026, 3, 5, 20, 0), .end = DateTime::local(2026, 3, 6)};
  EXPECT_EQ(eventsOverlapping(kDay, {night, endsAtMidnight}).size(), 2u);
  ASSERT_EQ(eventsOverlapping(kDay.addDays(1), {night, endsAtMidnight}).size(), 1u);
  // Events start right of the task share (W × 0.55 + 4 = 114) and end 4 before the column's edge.
  expectRect(eventRect(kDay, night, kColumn), {114, 1320, 88, 120}, "first day");
  expectRect(eventRect(kDay.addDays(1), night, kColumn), {114, 0, 88, 120}, "next day");
}

TEST(TimeGridGeometry, ABlockShowsItsRangeFrom22HighAndTrackedTimeFrom34) {
  EXPECT_FALSE(showsTimeRange(21));
  EXPECT_TRUE(showsTimeRange(22));
  EXPECT_FALSE(showsTracked(33, 600));
  EXPECT_TRUE(showsTracked(34, 600));
  EXPECT_FALSE(showsTracked(120, 0));
}

// In the week view's narrow columns a title once kept to one line, cut to "S…", under a time line that
// had the room: the title takes the lines first and the time line goes before the title is cut.
TEST(TimeGridGeometry, ABlockGivesItsTitleTheLinesBeforeTheTimeAndTrackedLines) {
  struct Case {
    const char* name;
    double height;
    int titleLinesNeeded;
    std::int64_t tracked;
    BlockLines want;
  };
  // Title lines 15 high, time and tracked lines 12.
  const Case cases[] = {
      {"an hour, a one-line title", 60, 1, 600, {1, true, true}},
      {"an hour, a title of three lines: no tracked line", 60, 3, 600, {3, true, false}},
      {"an hour, a title of four lines: no time line either", 60, 4, 600, {4, false, false}},
      {"an hour, a title of six lines: the four that fit, cut", 60, 6, 600, {4, false, false}},
      {"half an hour, one line", 30, 1, 0, {1, true, false}},
      {"half an hour, two lines", 30, 2, 0, {2, false, false}},
      {"a 22-high block keeps its title whole rather than a cut time line", 22, 1, 0, {1, false, false}},
      {"a sliver still shows a line of title", 8, 3, 0, {1, false, false}},
      {"ninety minutes, three lines, everything", 90, 3, 600, {3, true, true}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(blockLines(c.height, c.titleLinesNeeded, 15, 12, true, c.tracked), c.want) << c.name;
  EXPECT_EQ(blockLines(60, 1, 15, 12, false, 0), (BlockLines{1, false, false})) << "no times: no time line";
}

TEST(TimeGridGeometry, NowIsCentredInTheViewportWithinTheGrid) {
  EXPECT_DOUBLE_EQ(scrollOffsetForNow(DateTime::local(2026, 3, 5, 0, 10), 600), 0);
  EXPECT_DOUBLE_EQ(scrollOffsetForNow(DateTime::local(2026, 3, 5, 12, 0), 600), 420);
  EXPECT_DOUBLE_EQ(scrollOffsetForNow(DateTime::local(2026, 3, 5, 23, 55), 600), 840);
  EXPECT_DOUBLE_EQ(scrollOffsetForNow(DateTime::local(2026, 3, 5, 23, 55), 2000), 0);  // the grid fits
  EXPECT_DOUBLE_EQ(nowLineTop(kDay, kDay), -4);  // the dot is centred on midnight, half cut off
  EXPECT_DOUBLE_EQ(nowLineTop(kDay, DateTime::local(2026, 3, 5, 10, 30)), 626);
}

// Hour labels sit at h × 60 on every day, so blocks must too: the 23-hour day of 29 Mar 2026 and the
// 25-hour day of 25 Oct 2026 in Berlin place them by the wall clock, and nothing falls below the grid.
// Havana's clocks jump from 00:00 to 01:00 on 8 Mar 2026, so that day's first instant reads 01:00;
// rows still count from 00:00.
TEST(TimeGridGeometry, OnClockChangeDaysBlocksSitOnTheRowsTheirLabelsName) {
  const struct {
    const char* what;
    const char* zone;
    int month, day, h1, m1, h2, m2;
    Rect want;
  } cases[] = {
      {"29 Mar 10:00–11:00", "Europe/Berlin", 3, 29, 10, 0, 11, 0, {2, 600, 200, 60}},
      {"29 Mar 01:00–04:00 spans three rows", "Europe/Berlin", 3, 29, 1, 0, 4, 0, {2, 60, 200, 180}},
      {"29 Mar 23:00–23:45", "Europe/Berlin", 3, 29, 23, 0, 23, 45, {2, 1380, 200, 45}},
      {"25 Oct 10:00–11:00", "Europe/Berlin", 10, 25, 10, 0, 11, 0, {2, 600, 200, 60}},
      {"25 Oct 23:00–23:45 inside the grid", "Europe/Berlin", 10, 25, 23, 0, 23, 45, {2, 1380, 200, 45}},
      {"an ordinary day", "Europe/Berlin", 3, 28, 10, 0, 11, 0, {2, 600, 200, 60}},
      {"Havana 8 Mar 10:00–11:00", "America/Havana", 3, 8, 10, 0, 11, 0, {2, 600, 200, 60}},
      {"Havana 8 Mar 01:00–02:00, the day's first hour", "America/Havana", 3, 8, 1, 0, 2, 0, {2, 60, 200, 60}},
  };
  for (const auto& c : cases) {
    testing::ScopedTimeZone tz{c.zone};
    const Task task = at("t", DateTime::local(2026, c.month, c.day, c.h1, c.m1), DateTime::local(2026, c.month, c.day, c.h2, c.m2));
    const auto blocks = taskBlocks(DateTime::local(2026, c.month, c.day), {task}, kColumn, false);
    ASSERT_EQ(blocks.size(), 1u) << c.what;
    expectRect(blocks[0].rect, c.want, c.what);
  }
  {
    testing::ScopedTimeZone tz{"Europe/Berlin"};
    const DateTime autumn = DateTime::local(2026, 10, 25);
    const ExternalCalendarEvent late{.id = "late", .start = DateTime::local(2026, 10, 25, 22, 0),
                                     .end = DateTime::local(2026, 10, 26, 1, 0)};
    expectRect(eventRect(autumn, late, kColumn), {114, 1320, 88, 120}, "25 Oct event into the night");
    EXPECT_DOUBLE_EQ(nowLineTop(autumn, DateTime::local(2026, 10, 25, 23, 30)), 1406);
    EXPECT_DOUBLE_EQ(nowLineTop(DateTime::local(2026, 3, 29), DateTime::local(2026, 3, 29, 10, 30)), 626);
  }
  testing::ScopedTimeZone havana{"America/Havana"};
  const DateTime jump = DateTime::local(2026, 3, 8);
  const ExternalCalendarEvent morning{.id = "morning", .start = DateTime::local(2026, 3, 8, 9, 0),
                                      .end = DateTime::local(2026, 3, 8, 10, 0)};
  expectRect(eventRect(jump, morning, kColumn), {114, 540, 88, 60}, "Havana 8 Mar event");
  EXPECT_DOUBLE_EQ(nowLineTop(jump, DateTime::local(2026, 3, 8, 10, 30)), 626);
}

// In an hour the clocks repeat, blocks are drawn by the wall clock: two tasks an hour apart in real time
// are drawn over each other and must share the width, and a long task that ends in the second run of
// the hour leaves the width to a task drawn below it, although the two overlap in real time.
TEST(TimeGridGeometry, InARepeatedHourTasksAreLaidOutWhereTheyAreDrawn) {
  using std::chrono::minutes;
  const struct {
    const char* what;
    const char* zone;
    int month, day;
    // (first instant of the repeated hour + minutes) as start and end of each task
    DateTime (*repeatStart)();
    std::vector<std::pair<int, int>> tasks;
    std::vector<Rect> want;  // in layout order
  } cases[] = {
      {"Berlin 25 Oct: 02:00–02:30 first run, 02:15–02:45 second run", "Europe/Berlin", 10, 25,
       [] { return DateTime::local(2026, 10, 25, 2, 0); }, {{0, 30}, {75, 105}},
       {{2, 120, 98, 30}, {102, 135, 98, 30}}},
      {"Berlin 25 Oct: the second run's 02:10 is drawn above the first run's 02:40", "Europe/Berlin", 10, 25,
       [] { return DateTime::local(2026, 10, 25, 2, 0); }, {{40, 50}, {70, 120}},
       {{2, 130, 98, 50}, {102, 160, 98, 10}}},
      {"Berlin 25 Oct: 01:30–02:30 (second run) and 02:40–02:50 (first run) do not meet on the grid",
       "Europe/Berlin", 10, 25, [] { return DateTime::local(2026, 10, 25, 2, 0); }, {{-30, 90}, {40, 50}},
       {{2, 90, 200, 60}, {2, 160, 200, 10}}},
      {"Lord Howe 5 Apr: 01:30–01:50 first run, 01:40–01:55 second run", "Australia/Lord_Howe", 4, 5,
       [] { return DateTime::local(2026, 4, 5, 1, 30); }, {{0, 20}, {40, 55}},
       {{2, 90, 98, 20}, {102, 100, 98, 15}}},
  };
  for (const auto& c : cases) {
    testing::ScopedTimeZone tz{c.zone};
    const DateTime repeat = c.repeatStart();
    std::vector<Task> tasks;
    for (const auto& [from, to] : c.tasks)
      tasks.push_back(at(tasks.empty() ? "a" : "b", repeat + minutes(from), repeat + minutes(to)));
    const auto blocks = taskBlocks(DateTime::local(2026, c.month, c.day), tasks, kColumn, false);
    ASSERT_EQ(blocks.size(), c.want.size()) << c.what;
    for (std::size_t i = 0; i < blocks.size(); ++i) expectRect(blocks[i].rect, c.want[i], c.what);
  }
}

}  // namespace
}  // namespace tovra
