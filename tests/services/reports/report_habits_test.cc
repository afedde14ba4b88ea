// The habit spotlight's lists and the task card's order and counts.
#include "app/services/reports/report_habits.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/services/reports/task_block_order.h"

namespace tovra {
namespace {

using models::Category;

struct Session {
  const char* app;
  const char* title;
  std::int64_t seconds;
  std::shared_ptr<const Category> category;
};

// Sums the sessions as if stored in this order, feeding them to the tally in the order given by `feed`.
HabitLists tally(const std::vector<Session>& sessions, const std::vector<std::size_t>& feed) {
  HabitTally tally;
  for (std::size_t i : feed) {
    const Session& s = sessions[i];
    tally.add(static_cast<std::int64_t>(i) + 1, s.app, s.title, s.seconds, s.category);
  }
  return tally.take();
}

TEST(ReportHabits, SessionsCountUnderTheirDomainElseTheirAppLargestFirstWhateverTheOrderTheyCome) {
  const auto coding = std::make_shared<const Category>(Category{.id = 1, .displayName = "Coding"});
  const auto social = std::make_shared<const Category>(Category{.id = 3, .displayName = "Social"});
  const std::vector<Session> sessions = {
      {"Editor", "main.cc", 600, nullptr},
      {"Firefox", "Pull requests · github.com", 900, coding},
      {"Firefox", "New Tab", 120, nullptr},  // a browser window with no domain: under the browser
      {"Editor", "notes.md", 1200, coding},
      {"Editor", "x", 0, social},  // no time: skipped, its category too
      {"Editor", "y", -3, nullptr},
      {"Chat", "", 45, social},
      {"Firefox", "github.com/issues", 300, social},
      {"Mail", "", 120, nullptr},  // ties with the browser, which came first
      {"Editor", "z", 10, social},
  };
  std::vector<std::size_t> inOrder, reversed;
  for (std::size_t i = 0; i < sessions.size(); ++i) inOrder.push_back(i);
  reversed.assign(inOrder.rbegin(), inOrder.rend());
  for (const auto& feed : {inOrder, reversed}) {
    const HabitLists lists = tally(sessions, feed);
    using Totals = std::vector<std::pair<std::string, std::int64_t>>;
    EXPECT_EQ(lists.topApps, (Totals{{"Editor", 1810}, {"Firefox", 120}, {"Mail", 120}, {"Chat", 45}}));
    EXPECT_EQ(lists.topDomains, (Totals{{"github.com", 1200}}));
    // The first session that has a category gives the colour; names without one have none.
    EXPECT_EQ(lists.appCategories.at("Editor"), coding);
    EXPECT_EQ(lists.domainCategories.at("github.com"), coding);
    EXPECT_EQ(lists.appCategories.count("Firefox"), 0u);
  }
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
