// The reports screen on a real display over the provider graph and the development backend: the
// chips and chevrons move the range, the insights panel's columns follow its width, the top lists
// page by five, the task card lists the tasks overlapping the range, and the AI box shows an entry
// without recommendations.
#include "app/views/reports_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include "app/components/gtkmm_init.h"
#include "app/components/reports/habit_spotlight_grid.h"
#include "app/components/reports/reports_insights_panel.h"
#include "app/components/theme_style.h"
#include "app/components/toast_host.h"
#include "app/core/ids/uuid.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "tests/components/widget_finder.h"
#include "tests/providers/provider_graph_fixture.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using testing::findByName;
using testing::settle;

class ReportsViewTest : public testing::ProviderGraphTest {
 protected:
  ReportsViewTest() {
    initGtkmm();
    theme = std::make_unique<ThemeStyle>();
    // Saturday 7 March 2026, 15:00.
    clock.setNowMicros(DateTime::local(2026, 3, 7, 15, 0).microsecondsSinceEpoch());
    DataPreferences::setCurrent(DataStoragePreference::offlineOnly);
    configure();
  }
  ~ReportsViewTest() override {
    window.reset();
    settle();
  }

  void storeTask(const char* id, DateTime start, DateTime end, const char* status = "scheduled") {
    runUntilComplete(repository().upsert(
        models::Task{.id = id, .title = id, .status = status, .scheduledStart = start, .scheduledEnd = end}));
  }
  void show() {
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(1280, 800);
    auto* overlay = Gtk::make_managed<Gtk::Overlay>();
    auto* host = Gtk::make_managed<ToastHost>();
    view = Gtk::make_managed<ReportsView>(graph());
    host->add(*view);
    overlay->add(*host);
    window->add(*overlay);
    testing::showAndWait(*window);
    arrive();
  }
  void arrive() {
    testing::pumpUntil([&] {
      settle();
      return shown("task-block-counts") != nullptr && shown("ai-insights-section") != nullptr;
    });
    testing::pumpUntilSettled();  // laid out: the tests read where things are
  }
  Gtk::Widget* shown(const std::string& name) {
    Gtk::Widget* widget = findByName(*window, name);
    return widget && widget->get_mapped() ? widget : nullptr;
  }
  void click(const std::string& name) {
    auto* button = dynamic_cast<Gtk::Button*>(findByName(*window, name));
    ASSERT_NE(button, nullptr) << name;
    button->clicked();
    settle();
    testing::pump();
    arrive();
  }
  std::string rangeLabel() {
    auto* button = dynamic_cast<Gtk::Button*>(findByName(*window, "reports-range-label"));
    return button ? std::string(button->get_label()) : "(none)";
  }
  std::string text(const std::string& name) {
    auto* label = dynamic_cast<Gtk::Label*>(shown(name));
    return label ? std::string(label->get_text()) : std::string("(hidden)");
  }

  testing::ScopedTimeZone berlin{"Europe/Berlin"};
  std::unique_ptr<ThemeStyle> theme;
  std::unique_ptr<Gtk::Window> window;
  ReportsView* view = nullptr;
};

TEST_F(ReportsViewTest, ChipsAndChevronsMoveTheRange) {
  show();
  struct Step {
    const char* press;
    const char* label;
  };
  const Step steps[] = {
      {nullptr, "Saturday, Mar 7, 2026"},
      {"reports-interval-weekly", "Mar 1 - Mar 7, 2026"},
      {"reports-range-previous", "Feb 22 - Feb 28, 2026"},
      {"reports-interval-monthly", "February 2026"},
      {"reports-range-next", "March 2026"},
      {"reports-interval-yearly", "Apr 2025 - Mar 2026"},
      {"reports-range-previous", "Apr 2024 - Mar 2025"},
      // Monthly kept the 28th from the week before; a year back is a Friday.
      {"reports-interval-daily", "Friday, Mar 28, 2025"},
      {"reports-range-next", "Saturday, Mar 29, 2025"},
  };
  for (const Step& step : steps) {
    if (step.press) click(step.press);
    EXPECT_EQ(rangeLabel(), step.label) << (step.press ? step.press : "start");
  }
  auto* daily = findByName(*window, "reports-interval-daily");
  EXPECT_TRUE(daily->get_style_context()->has_class("selected"));
  EXPECT_FALSE(findByName(*window, "reports-interval-yearly")->get_style_context()->has_class("selected"));
}

TEST_F(ReportsViewTest, TheTaskCardListsTheTasksOverlappingTheRange) {
  storeTask("late", DateTime::local(2026, 3, 6, 23, 0), DateTime::local(2026, 3, 7, 1, 0));
  storeTask("ends-at-start", DateTime::local(2026, 3, 6, 22, 0), DateTime::local(2026, 3, 7, 0, 0));
  storeTask("starts-at-end", DateTime::local(2026, 3, 7, 23, 59, 59, 999), DateTime::local(2026, 3, 8, 1, 0));
  storeTask("done", DateTime::local(2026, 3, 7, 10, 0), DateTime::local(2026, 3, 7, 11, 0), "completed");
  show();
  EXPECT_EQ(text("task-block-counts"), "2 planned · 1 completed");
  ASSERT_NE(shown("task-block-chip-late"), nullptr);
  ASSERT_NE(shown("task-block-chip-done"), nullptr);
  EXPECT_EQ(shown("task-block-chip-ends-at-start"), nullptr);
  EXPECT_EQ(shown("task-block-chip-starts-at-end"), nullptr);
  // In order of start, the late one first; the completed one struck through.
  EXPECT_LT(shown("task-block-chip-late")->get_allocation().get_y(), shown("task-block-chip-done")->get_allocation().get_y());
  auto* doneTitle = dynamic_cast<Gtk::Label*>(findByName(*shown("task-block-chip-done"), "task-chip-title"));
  ASSERT_NE(doneTitle, nullptr);
  EXPECT_EQ(std::string(doneTitle->get_label()), "<s>done</s>");
  auto* lateSubtitle = dynamic_cast<Gtk::Label*>(findByName(*shown("task-block-chip-late"), "task-chip-subtitle"));
  ASSERT_NE(lateSubtitle, nullptr);
  EXPECT_EQ(std::string(lateSubtitle->get_text()), "Fri, Mar 6 · 11:00 PM – 1:00 AM");

  click("reports-range-next");
  EXPECT_EQ(text("task-block-counts"), "1 planned · 0 completed");
  EXPECT_NE(shown("task-block-chip-starts-at-end"), nullptr);
  click("reports-range-next");
  EXPECT_EQ(text("task-block-counts"), "0 planned · 0 completed");
  EXPECT_EQ(text("task-block-empty"), "No tasks were scheduled in this period.");
}

TEST_F(ReportsViewTest, AnEntryWithoutRecommendationsShowsTheCaptionAndNoRows) {
  const std::string userId = signUp();
  backend.store().insertRow("ai_insights", userId,
                            {{"id", Uuid::v4()}, {"user_id", userId}, {"date", "2026-03-07"}, {"eod_summary", "Calm day."}});
  graph().read(dashboardRefreshProvider.notifier()).triggerRefresh();
  show();
  testing::pumpUntil([&] {
    settle();
    return shown("ai-insights-summary") != nullptr;
  });
  EXPECT_EQ(text("ai-insights-summary"), "Calm day.");
  EXPECT_NE(shown("ai-insights-regenerate"), nullptr);
  EXPECT_EQ(findByName(*window, "ai-insights-recommendation-0"), nullptr);
  EXPECT_EQ(shown("ai-insights-cta"), nullptr);
}

TEST(ReportsInsightsPanel, ColumnsFollowTheWidth) {
  initGtkmm();
  ThemeStyle theme;
  struct Case {
    int width;
    int columns;
    int rows;
  };
  for (const Case c : {Case{900, 6, 1}, Case{700, 3, 2}, Case{500, 2, 3}}) {
    Gtk::Window window;
    window.set_default_size(c.width, 400);
    auto* panel = Gtk::make_managed<ReportsInsightsPanel>();
    window.add(*panel);
    testing::showAndWait(window);
    testing::pumpUntil([&] { return panel->columns() == c.columns && panel->get_allocated_width() == c.width; });
    ASSERT_TRUE(testing::pumpUntilSettled());  // the cards moved to their new cells are laid out a frame later
    EXPECT_EQ(panel->columns(), c.columns) << c.width;
    std::vector<int> tops;
    for (int i = 0; i < ReportsInsightsPanel::kCards; ++i) {
      const int y = findByName(window, "insight-card-" + std::to_string(i))->get_allocation().get_y();
      if (std::find(tops.begin(), tops.end(), y) == tops.end()) tops.push_back(y);
    }
    EXPECT_EQ(static_cast<int>(tops.size()), c.rows) << c.width;
  }
}

TEST(HabitSpotlightGrid, ListsPageByFive) {
  initGtkmm();
  ThemeStyle theme;
  Gtk::Window window;
  window.set_default_size(1000, 600);
  auto* grid = Gtk::make_managed<HabitSpotlightGrid>();
  window.add(*grid);
  HabitLists lists;
  for (int i = 0; i < 6; ++i) lists.topApps.emplace_back("App " + std::to_string(i), 600 - i * 60);
  for (int i = 0; i < 5; ++i) lists.topDomains.emplace_back("site" + std::to_string(i) + ".com", 300 - i);
  grid->update(lists, false, DesktopThemePlatform::linux);
  testing::showAndWait(window);
  auto label = [&](const std::string& name) {
    auto* l = dynamic_cast<Gtk::Label*>(findByName(window, name));
    return l ? std::string(l->get_text()) : std::string("(none)");
  };
  auto rowName = [&](int n) {
    Gtk::Widget* row = findByName(window, "habit-apps-row-" + std::to_string(n));
    if (!row) return std::string("(none)");
    auto* name = dynamic_cast<Gtk::Label*>(findByName(*row, "habit-name"));
    return name ? std::string(name->get_text()) : std::string("(no name)");
  };
  EXPECT_EQ(label("habit-apps-page"), "Page 1 of 2");
  EXPECT_FALSE(findByName(window, "habit-apps-previous")->get_sensitive());
  EXPECT_EQ(rowName(4), "App 4");
  EXPECT_EQ(findByName(window, "habit-domains-page"), nullptr);  // five: no controls
  EXPECT_EQ(findByName(window, "habit-domains-next"), nullptr);

  dynamic_cast<Gtk::Button*>(findByName(window, "habit-apps-next"))->clicked();
  testing::pumpUntil([&] { return label("habit-apps-page") == "Page 2 of 2"; });
  EXPECT_EQ(rowName(0), "App 5");
  EXPECT_EQ(findByName(window, "habit-apps-row-1"), nullptr);
  EXPECT_FALSE(findByName(window, "habit-apps-next")->get_sensitive());
  EXPECT_EQ(grid->page(false), 1);

  grid->update(lists, false, DesktopThemePlatform::linux);  // new lists: page one again
  EXPECT_EQ(label("habit-apps-page"), "Page 1 of 2");
}

}  // namespace
}  // namespace tovra
