// The habit spotlight's lists and the task card's order and counts.
#include "app/services/report_habits.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/services/task_block_order.h"

namespace tovra {
namespace {

using models::AppSession;
using models::Category;

AppSession session(const char* app, std::optional<std::string> title, std::optional<std::int64_t> seconds,
                   std::shared_ptr<const Category> category = nullptr) {
  return {.appName = app, .windowTitle = std::move(title), .category = std::move(category),
          .startTime = DateTime::local(2026, 6, 1, 9), .durationSeconds = seconds};
}

TEST(ReportHabits, SessionsCountUnderTheirDomainElseTheirAppLargestFirst) {
  const auto coding = std::make_shared<const Category>(Category{.id = 1, .displayName = "Coding"});
  const auto social = std::make_shared<const Category>(Category{.id = 3, .displayName = "Social"});
  const HabitLists lists = report_habits::compute({
      session("Editor", "main.cc", 600),
      session("Firefox", "Pull requests · github.com", 900, coding),
      session("Firefox", "New Tab", 120),  // a browser window with no domain: under the browser
      session("Editor", "notes.md", 1200, coding),
      session("Editor", "x", std::nullopt),  // no duration: skipped
      session("Editor", "y", 0),
      session("Chat", std::nullopt, 45, social),
      session("Firefox", "github.com/issues", 300, social),
  });
  using Totals = std::vector<std::pair<std::string, std::int64_t>>;
  EXPECT_EQ(lists.topApps, (Totals{{"Editor", 1800}, {"Firefox", 120}, {"Chat", 45}}));
  EXPECT_EQ(lists.topDomains, (Totals{{"github.com", 1200}}));
  // The first session that has a category gives the colour.
  EXPECT_EQ(lists.appCategories.at("Editor"), coding);
  EXPECT_EQ(lists.domainCategories.at("github.com"), coding);
}

TEST(TaskBlockOrder, TasksWithoutAStartGoLastAndCompletedOnesAreCounted) {
  auto task = [](const char* id, std::optional<DateTime> start, const char* status) {
    return models::Task{.id = id, .title = id, .status = status, .scheduledStart = start};
  };
  const auto sorted = task_block_order::sorted({task("a", std::nullopt, "scheduled"),
                                                task("b", DateTime::local(2026, 6, 2, 9), "completed"),
                                                task("c", DateTime::local(2026, 6, 1, 9), "scheduled"),
                                                task("d", std::nullopt, "backlog")});
  std::string order;
  for (const auto& t : sorted) order += t.id.value_or("?");
  EXPECT_EQ(order, "cbad");
  EXPECT_EQ(task_block_order::completedCount(sorted), 1);
  EXPECT_EQ(task_block_order::completedCount({}), 0);
}

}  // namespace
}  // namespace tovra
