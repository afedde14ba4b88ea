// The tray's menu and title from one snapshot: which tasks are open, current and next, what the menu
// lists and how the title reads in each mode.
#include "app/providers/tray/tray_menu_builder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/i18n/translations.h"
#include "app/platform/tray/tray_menu_keys.h"

namespace tovra {
namespace {

using Kind = TrayMenuItem::Kind;

const DateTime kTen = DateTime::local(2026, 3, 5, 10, 0);

models::Task task(std::string id, std::string title, std::optional<DateTime> start, std::optional<DateTime> end,
                  std::string status = "scheduled") {
  models::Task t;
  if (!id.empty()) t.id = id;
  t.title = std::move(title);
  t.status = std::move(status);
  t.scheduledStart = start;
  t.scheduledEnd = end;
  return t;
}

DateTime at(int hour, int minute = 0) { return DateTime::local(2026, 3, 5, hour, minute); }

std::vector<std::string> labels(const TrayMenu& menu) {
  std::vector<std::string> out;
  for (const auto& item : menu) out.push_back(item.kind == Kind::separator ? "---" : item.label);
  return out;
}

const TrayMenuItem* withKey(const TrayMenu& menu, std::string_view key) {
  for (const auto& item : menu)
    if (item.key == key) return &item;
  return nullptr;
}

class TrayMenuBuilderTest : public ::testing::Test {
 protected:
  std::unique_ptr<Translations> tr = buildTranslationsSync(AppLocale::en);
};

TEST_F(TrayMenuBuilderTest, WithoutOpenTasksTheMenuSaysSoAndCompletingTheCurrentTaskIsDisabled) {
  TrayMenuData data;
  data.isTracking = true;
  data.now = kTen;
  // A completed task and one without an id are not open.
  data.tasks = {task("a", "Done", at(9), at(11), "completed"), task("", "No id", at(9), at(11))};
  const TrayMenu menu = buildTrayMenu(data, *tr);
  EXPECT_EQ(labels(menu), (std::vector<std::string>{"Tracking active", "---", "Tracking controls", "Pause tracking",
                                                    "Complete current task", "---", "Today's tasks",
                                                    "No tasks scheduled today", "---", "Create new task", "Settings",
                                                    "Open Tovra", "---", "Quit Tovra"}));
  EXPECT_FALSE(menu[0].enabled);
  EXPECT_FALSE(menu[7].enabled) << "the empty-list line is a label";
  ASSERT_TRUE(withKey(menu, TrayMenuKeys::completeCurrentTask));
  EXPECT_FALSE(withKey(menu, TrayMenuKeys::completeCurrentTask)->enabled);
  EXPECT_EQ(withKey(menu, TrayMenuKeys::quit), &menu.back());
}

TEST_F(TrayMenuBuilderTest, SevenOpenTasksListTheFirstFiveByStartEachWithItsCompleteItem) {
  TrayMenuData data;
  data.now = kTen;
  for (int i : {6, 2, 4, 0, 5, 1, 3}) {  // stored out of order
    const std::string n = std::to_string(i);
    data.tasks.push_back(task("t" + n, "Task " + n, at(11 + i), at(12 + i)));
  }
  const TrayMenu menu = buildTrayMenu(data, *tr);
  EXPECT_EQ(menu[3].label, "Resume tracking");
  EXPECT_EQ(menu[0].label, "Tracking paused");
  std::vector<std::string> submenus;
  for (const auto& item : menu) {
    if (item.kind != Kind::submenu) continue;
    submenus.push_back(item.label);
    ASSERT_EQ(item.children.size(), 1u);
    EXPECT_EQ(item.children[0].label, "Mark as completed");
    EXPECT_EQ(item.children[0].key, "tray_complete_task:t" + item.label.substr(5));
  }
  EXPECT_EQ(submenus, (std::vector<std::string>{"Task 0", "Task 1", "Task 2", "Task 3", "Task 4"}));
}

TEST_F(TrayMenuBuilderTest, CurrentAndNextTaskFollowTheWindowsEdges) {
  struct Case {
    const char* name;
    DateTime now;
    std::vector<models::Task> tasks;
    std::optional<std::string> current;
    std::optional<std::string> next;
  };
  const DateTime oneMicroLater = DateTime::fromMicrosecondsSinceEpoch(kTen.microsecondsSinceEpoch() + 1);
  const Case cases[] = {
      {"10:00-11:00 at 10:00 is current, not next", at(10), {task("a", "A", at(10), at(11))}, "A", std::nullopt},
      {"10:00-11:00 at 11:00 is neither", at(11), {task("a", "A", at(10), at(11))}, std::nullopt, std::nullopt},
      {"a start one microsecond after now is next",
       at(10),
       {task("a", "A", oneMicroLater, at(11))},
       std::nullopt,
       "A"},
      {"a task without an end is never current", at(10), {task("a", "A", at(9), std::nullopt)}, std::nullopt,
       std::nullopt},
      {"the earliest open window wins",
       at(10, 30),
       {task("b", "Later", at(12), at(13)), task("c", "Done", at(10), at(11), "completed"), task("a", "Now", at(10), at(11)),
        task("d", "Soon", at(11), at(12))},
       "Now",
       "Soon"},
  };
  for (const Case& c : cases) {
    TrayMenuData data;
    data.now = c.now;
    data.tasks = c.tasks;
    auto current = data.currentTask();
    auto next = data.nextTask();
    EXPECT_EQ(current ? std::optional(current->title) : std::nullopt, c.current) << c.name;
    EXPECT_EQ(next ? std::optional(next->title) : std::nullopt, c.next) << c.name;
    EXPECT_EQ(withKey(buildTrayMenu(data, *tr), TrayMenuKeys::completeCurrentTask)->enabled, c.current.has_value())
        << c.name;
  }
}

TEST_F(TrayMenuBuilderTest, TheTitleShowsTheChosenFigure) {
  TrayMenuData data;
  data.now = kTen;
  data.trackedSecondsToday = 7500;
  data.focusScore = 72.5;
  TrayMenuData withTasks = data;
  withTasks.tasks = {task("a", "Write the report", at(9), at(11)), task("b", "Call Ann", at(14), at(15))};
  struct Case {
    MenuBarDisplayMode mode;
    const TrayMenuData* data;
    const char* title;
  };
  const Case cases[] = {
      {MenuBarDisplayMode::currentTask, &withTasks, "Write the report"},
      {MenuBarDisplayMode::currentTask, &data, "No active task"},
      {MenuBarDisplayMode::nextTask, &withTasks, "Call Ann"},
      {MenuBarDisplayMode::nextTask, &data, "No upcoming task"},
      {MenuBarDisplayMode::dailyHours, &data, "2h 5m"},
      {MenuBarDisplayMode::focusPercent, &data, "73% focus"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(trayTitleFor(c.mode, *c.data, *tr), c.title) << menuBarDisplayModeName(c.mode);
}

TEST(TrayHours, MinutesUnderAnHourThenHoursAndUnpaddedMinutes) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  for (const Case c : {Case{0, "0m"}, Case{59, "0m"}, Case{2700, "45m"}, Case{3599, "59m"}, Case{3600, "1h 0m"},
                       Case{7500, "2h 5m"}, Case{36000 + 59 * 60 + 59, "10h 59m"}})
    EXPECT_EQ(formatTrayHours(c.seconds), c.text) << c.seconds;
}

TEST(TrayMenuKeys, TheTaskIdIsWhatFollowsThePrefix) {
  EXPECT_EQ(TrayMenuKeys::taskIdFromKey("tray_complete_task:abc"), "abc");
  EXPECT_EQ(TrayMenuKeys::taskIdFromKey("tray_complete_task:"), "");
  EXPECT_EQ(TrayMenuKeys::taskIdFromKey("tray_complete_current_task"), std::nullopt);
  EXPECT_EQ(TrayMenuKeys::taskIdFromKey("xtray_complete_task:abc"), std::nullopt);
}

}  // namespace
}  // namespace tovra
