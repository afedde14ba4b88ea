// The month grid's weeks and pills and the year heat map's tint.
#include "app/services/calendar/month_grid_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tovra {
namespace {

using models::Task;
using namespace month_grid;

Task startingAt(const char* id, DateTime start) {
  return Task{.id = id, .title = id, .status = "scheduled", .scheduledStart = start,
              .scheduledEnd = start + std::chrono::minutes(30)};
}

TEST(MonthGridLayout, RowsCoverTheLeadingBlanksAndTheDays) {
  struct Case {
    int year, month, blanks, rows;
  };
  const Case cases[] = {
      {2026, 2, 0, 4},  // starts on a Sunday, 28 days
      {2026, 8, 6, 6},  // starts on a Saturday, 31 days
      {2026, 3, 0, 5},
      {2026, 1, 4, 5},  // a Thursday
  };
  for (const auto& c : cases) {
    EXPECT_EQ(leadingBlanks(c.year, c.month), c.blanks) << c.year << "-" << c.month;
    EXPECT_EQ(rowCount(c.year, c.month), c.rows) << c.year << "-" << c.month;
  }
}

TEST(MonthGridLayout, ADayShowsItsFirstThreeTasksByStartAndCountsTheRest) {
  const std::vector<Task> tasks = {
      startingAt("e", DateTime::local(2026, 2, 10, 16)), startingAt("a", DateTime::local(2026, 2, 10, 8)),
      startingAt("c", DateTime::local(2026, 2, 10, 12)), startingAt("d", DateTime::local(2026, 2, 10, 14)),
      startingAt("b", DateTime::local(2026, 2, 10, 10)), startingAt("x", DateTime::local(2026, 2, 11, 9)),
      startingAt("y", DateTime::local(2026, 2, 11, 10)), startingAt("z", DateTime::local(2026, 2, 11, 11)),
      // Runs into February from the month before: in no cell.
      Task{.id = "before", .title = "before", .scheduledStart = DateTime::local(2026, 1, 31, 23),
           .scheduledEnd = DateTime::local(2026, 2, 1, 2)},
      Task{.id = "backlog", .title = "backlog", .status = "backlog"},
  };
  const auto days = tasksByDay(tasks, 2026, 2);
  ASSERT_EQ(days.size(), 2u);
  std::vector<std::string> ids;
  for (const auto& t : days.at(10).pills) ids.push_back(*t.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(days.at(10).more, 2);
  EXPECT_EQ(days.at(11).pills.size(), 3u);
  EXPECT_EQ(days.at(11).more, 0);
}

TEST(MonthGridLayout, TheHeatOfADayIsItsShareOfTheBusiestDay) {
  EXPECT_DOUBLE_EQ(*heatAlpha(3600, 7200), 0.46);
  EXPECT_DOUBLE_EQ(*heatAlpha(7200, 7200), 0.80);
  EXPECT_EQ(heatAlpha(0, 7200), std::nullopt);
  EXPECT_EQ(heatAlpha(0, 0), std::nullopt);  // an empty year tints nothing
}

}  // namespace
}  // namespace tovra
