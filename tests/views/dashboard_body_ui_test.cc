// The dashboard body over the app's provider graph and the development backend: an empty day, the
// categories stored on the sessions when there is no category table, one rebuild per refresh, pull to
// refresh with and without a user, and the timeline under the real pointer (wheel, hover, click) moved
// through the X server.
#include "app/views/dashboard_body.h"

#include <gtest/gtest.h>
#include <gtkmm/settings.h>

#include <gtkmm/adjustment.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <chrono>
#include <functional>
#include <set>
#include <cstdlib>
#include <string>

#include "app/components/dashboard/daily_timeline_chart.h"
#include "app/components/dashboard/macro_doughnut_chart.h"
#include "app/components/dashboard/session_detail_sheet.h"
#include "app/components/gtkmm_init.h"
#include "app/components/theme_style.h"
#include "app/components/toast_host.h"
#include "app/components/widget_liveness.h"
#include "app/core/ids/uuid.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/data_providers.h"
#include "app/services/sessions/chart_data_helper.h"
#include "app/views/dashboard_view.h"
#include "tests/components/widget_finder.h"
#include "tests/providers/provider_graph_fixture.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;
using models::AppSession;
using models::Category;
using testing::findByName;
using testing::pump;
using testing::pumpUntil;
using testing::settle;

const Category kCoding{.id = 1, .displayName = "Coding", .colorHex = "#10ac84", .isFocusCategory = true};

// Sends pointer actions through the X server (XTest), as a person's hand would.
void xdotool(const std::string& args) {
  const std::string cmd = "xdotool " + args;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

class DashboardBodyTest : public testing::ProviderGraphTest {
 protected:
  DashboardBodyTest() {
    initGtkmm();
    theme = std::make_unique<ThemeStyle>();
    configure();
  }
  ~DashboardBodyTest() override {
    window.reset();
    settle();
  }

  void storeSession(const std::string& user, const std::string& app, DateTime start, std::int64_t seconds) {
    runUntilComplete(repository().localDatabase().upsert(AppSession{.id = Uuid::v4(),
                                                                    .userId = user,
                                                                    .appName = app,
                                                                    .category = std::make_shared<const Category>(kCoding),
                                                                    .startTime = start,
                                                                    .endTime = start + std::chrono::seconds(seconds),
                                                                    .durationSeconds = seconds}));
  }

  void show() {
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(1100, 720);
    host = Gtk::make_managed<ToastHost>();
    body = Gtk::make_managed<DashboardBody>(graph(), tourKeys);
    host->add(*body);
    window->add(*host);
    testing::showAndWait(*window);
    ASSERT_TRUE(pumpUntil([&] {
      settle();
      return shown("dashboard-page");
    }));
    // The page maps before its first layout; points on it are read from its allocation.
    ASSERT_TRUE(testing::pumpUntilSettled());
  }

  bool shown(const std::string& name) {
    Gtk::Widget* w = findByName(*window, name);
    return w && w->get_mapped();
  }
  std::string text(const std::string& name) {
    auto* label = dynamic_cast<Gtk::Label*>(findByName(*window, name));
    return label ? label->get_text().raw() : "<none>";
  }
  int refreshes() { return graph().read(dashboardRefreshProvider); }
  std::size_t blockRows() {
    return runUntilComplete(repository().get<models::HourlyCategoryAggregate>(ReadPolicy::localOnly)).size();
  }
  Gtk::ScrolledWindow& page() { return *dynamic_cast<Gtk::ScrolledWindow*>(findByName(*window, "dashboard-page")); }
  double pageOffset() { return page().get_vadjustment()->get_value(); }

  // The screen point of a time of today on the timeline (whole-day view unless zoomed), halfway down.
  std::pair<int, int> onTimeline(double minutesOfDay) {
    Gtk::DrawingArea& area = body->timeline().area();
    int ox = 0, oy = 0, ax = 0, ay = 0;
    window->get_window()->get_origin(ox, oy);
    area.translate_coordinates(*window, 0, 0, ax, ay);
    const auto& v = body->timeline().viewport();
    const double fraction = (minutesOfDay - v.start()) / v.span();
    return {ox + ax + static_cast<int>(fraction * area.get_allocated_width()), oy + ay + area.get_allocated_height() / 2};
  }
  std::pair<int, int> onWidget(const std::string& name, int dx, int dy) {
    Gtk::Widget* w = findByName(*window, name);
    int ox = 0, oy = 0, x = 0, y = 0;
    window->get_window()->get_origin(ox, oy);
    w->translate_coordinates(*window, 0, 0, x, y);
    return {ox + x + dx, oy + y + dy};
  }
  static std::string at(std::pair<int, int> p) { return std::to_string(p.first) + " " + std::to_string(p.second); }

  std::unique_ptr<ThemeStyle> theme;
  std::unique_ptr<Gtk::Window> window;
  ToastHost* host = nullptr;
  DashboardBody* body = nullptr;
  DashboardTourKeys tourKeys;
};

TEST_F(DashboardBodyTest, ADayWithoutSessionsShowsEveryCardWithItsEmptyTextAndAScoreOfZero) {
  show();
  for (const char* card : {"dashboard-timeline-card", "dashboard-doughnut-card", "dashboard-focus-card",
                           "dashboard-top-apps-card", "dashboard-top-websites-card", "dashboard-refresh"})
    EXPECT_TRUE(shown(card)) << card;
  EXPECT_TRUE(shown("macro-doughnut-empty"));
  EXPECT_FALSE(shown("macro-doughnut"));
  EXPECT_EQ(text("macro-doughnut-empty"), "No active usage logged today");
  EXPECT_TRUE(shown("top-apps-empty"));
  EXPECT_TRUE(shown("top-websites-empty"));
  EXPECT_EQ(text("focus-metric-score"), "0 / 100");
  EXPECT_EQ(text("focus-band"), "Getting Started");
  EXPECT_EQ(text("focus-metric-total"), "0s");
  EXPECT_FALSE(body->timeline().hoveredBlock().has_value());
  EXPECT_EQ(tourKeys.timeline, findByName(*window, "dashboard-timeline-card"));
  EXPECT_EQ(tourKeys.topApps, findByName(*window, "dashboard-top-apps-card"));
}

// The effective categories failed to load: the page goes on with an empty map.
TEST_F(DashboardBodyTest, WithAnEmptyCategoryMapTheSessionsOwnCategoriesCount) {
  storeSession("local", "Code", DateTime::local(2026, 3, 5, 9, 0), 1800);
  auto drop = [](sqlite::Connection& c) { c.exec("DROP TABLE UserCategorySetting"); };
  runUntilComplete(testing::onDatabase(repository().localDatabase().database(), drop));
  show();
  ASSERT_TRUE(graph().read(effectiveCategoriesProvider).hasError());
  const MacroDistribution& d = body->doughnut().distribution();
  ASSERT_EQ(d.groups.size(), 1u);
  EXPECT_EQ(d.groups[0].group, "Deep Work");
  EXPECT_EQ(d.totalSeconds, 1800);
  EXPECT_TRUE(shown("macro-doughnut"));
  EXPECT_EQ(text("focus-metric-score"), "100 / 100");
  EXPECT_EQ(text("focus-metric-focus"), "30m");
  EXPECT_TRUE(shown("top-apps-row-0"));
  EXPECT_FALSE(shown("top-apps-empty"));
}

TEST_F(DashboardBodyTest, PullingTheTopRebuildsTodayOnlyForAUserAndRefreshesEitherWay) {
  struct Case {
    bool signedIn;
    bool rebuilt;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.signedIn ? "signed in" : "signed out");
    const std::string user = c.signedIn ? signUp() : "local";
    storeSession(user, "Code", DateTime::local(2026, 3, 5, 9, 0), 1800);
    show();
    const int before = refreshes();
    // The page's own signal, as GTK emits it when the page is pulled past its top.
    g_signal_emit_by_name(page().gobj(), "edge-overshot", GTK_POS_TOP);
    EXPECT_EQ(shown("dashboard-pull-spinner"), c.signedIn);  // signed out it is all done at once
    settle();
    pump();
    EXPECT_EQ(refreshes(), before + 1);
    EXPECT_EQ(blockRows() > 0, c.rebuilt);
    EXPECT_FALSE(shown("dashboard-pull-spinner"));
    window.reset();
    settle();
  }
}

// A refresh reloads today's sessions, the history, the categories and the day's tasks, each telling
// the page when it starts and when it ends; the page must be built once for all of them, not per event.
TEST_F(DashboardBodyTest, OneRefreshRebuildsThePageOnce) {
  storeSession("local", "Code", DateTime::local(2026, 3, 5, 9, 0), 1800);
  show();
  settle();
  pump();
  for (int refresh = 1; refresh <= 2; ++refresh) {
    const int before = body->rebuilds();
    graph().read(dashboardRefreshProvider.notifier()).triggerRefresh();
    settle();
    pump();
    EXPECT_EQ(body->rebuilds(), before + 1) << "refresh " << refresh;
  }
  EXPECT_TRUE(shown("top-apps-row-0"));
}

// Quitting disposes the providers while the window still stands; a rebuild asked for just before must
// not read them (an exception out of the idle callback ends the program instead of the quit).
TEST_F(DashboardBodyTest, ARebuildAskedForBeforeQuittingDisposedTheProvidersReadsNothing) {
  show();
  settle();
  pump();
  const int before = body->rebuilds();
  auto dark = Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme();
  const bool wasDark = dark.get_value();
  dark = !wasDark;
  graph().dispose();
  pump();
  dark = wasDark;
  EXPECT_EQ(body->rebuilds(), before);
}

// A caller told the pull is done must find it done, even when it asked while the page's own pull ran.
TEST_F(DashboardBodyTest, APullAskedForWhileOneRunsEndsWithIt) {
  storeSession(signUp(), "Code", DateTime::local(2026, 3, 5, 9, 0), 1800);
  show();
  const int before = refreshes();
  g_signal_emit_by_name(page().gobj(), "edge-overshot", GTK_POS_TOP);
  ASSERT_TRUE(shown("dashboard-pull-spinner"));
  runUntilComplete(body->pullToRefresh());
  EXPECT_FALSE(shown("dashboard-pull-spinner"));
  EXPECT_GT(blockRows(), 0u);
  EXPECT_EQ(refreshes(), before + 1);
}

TEST_F(DashboardBodyTest, TheWheelOverTheChartZoomsItAndLeavesThePageWhereItIs) {
  storeSession("local", "Code", DateTime::local(2026, 3, 5, 9, 0), 1800);
  show();
  ASSERT_GT(page().get_vadjustment()->get_upper(), page().get_vadjustment()->get_page_size()) << "page must scroll";

  xdotool("mousemove " + at(onTimeline(9 * 60 + 15)) + " click 4 click 4 click 5");
  ASSERT_TRUE(pumpUntil([&] { return body->timeline().viewport().span() < 1440; }));
  pumpUntil([] { return false; }, 300ms);
  EXPECT_LT(body->timeline().viewport().span(), 1440);
  EXPECT_EQ(pageOffset(), 0);

  // The same wheel over the header moves the page: the chart took the events above.
  xdotool("mousemove " + at(onWidget("dashboard-title", 10, 10)) + " click 5 click 5");
  EXPECT_TRUE(pumpUntil([&] { return pageOffset() > 0; }));
}

TEST_F(DashboardBodyTest, HoverShowsTheBlocksTooltipAndAClickOpensTheSheetThatTheScrimCloses) {
  storeSession("local", "Code", DateTime::local(2026, 3, 5, 9, 0), 1800);
  show();
  // The page shows before its sessions are read, and a hover finds only what the chart holds: wait for the
  // block, then come onto it from elsewhere, so the pointer moves even if it was left at that point.
  DailyTimelineChart& chart = body->timeline();
  ASSERT_TRUE(pumpUntil([&] {
    chart.handleHover((9 * 60 + 15 - chart.viewport().start()) / chart.viewport().span() * chart.area().get_allocated_width());
    const bool held = chart.hoveredBlock().has_value();
    chart.handleExit();
    return held;
  }));
  const auto point = onTimeline(9 * 60 + 15);
  xdotool("mousemove " + at(onWidget("dashboard-title", 10, 10)) + " mousemove " + at(point));
  ASSERT_TRUE(pumpUntil([&] { return shown("timeline-tooltip"); }));
  ASSERT_TRUE(body->timeline().hoveredBlock().has_value());
  EXPECT_EQ(body->timeline().hoveredBlock()->totalDurationSeconds(), 1800);

  xdotool("click 1");
  ASSERT_TRUE(pumpUntil([&] { return shown("session-detail-sheet"); }));
  EXPECT_EQ(text("session-detail-title"), "Code");

  xdotool("mousemove " + at(onWidget("dashboard-title", 10, 10)) + " click 1");
  EXPECT_TRUE(pumpUntil([&] { return !shown("session-detail-scrim"); }));
  EXPECT_FALSE(body->sheet()->isOpen());
}

// On 29 Mar the hour from 02:00 is skipped and drawn empty; the pointer there finds neither the block
// drawn just after the jump nor its session.
TEST_F(DashboardBodyTest, PointingIntoTheSkippedHourHitsNothing) {
  testing::ScopedTimeZone zone("Europe/Berlin");
  clock.setNowMicros(DateTime::local(2026, 3, 29, 10, 0).microsecondsSinceEpoch());
  storeSession("local", "Code", DateTime::local(2026, 3, 29, 3, 0), 40 * 60);
  show();
  DailyTimelineChart& chart = body->timeline();
  auto xOf = [&](double minutesOfDay) {
    const auto& v = chart.viewport();
    return (minutesOfDay - v.start()) / v.span() * chart.area().get_allocated_width();
  };
  chart.handleHover(xOf(3 * 60 + 20.5));
  ASSERT_TRUE(chart.hoveredBlock().has_value()) << "the block is where it is drawn";

  for (const double minute : {2 * 60 + 0.5, 2 * 60 + 30.5, 2 * 60 + 59.5}) {
    chart.handleHover(xOf(minute));
    EXPECT_FALSE(chart.hoveredBlock().has_value()) << minute;
    EXPECT_EQ(chart.tooltip(), nullptr) << minute;
    chart.handleTap(xOf(minute));
    pump();
    EXPECT_FALSE(body->sheet() && body->sheet()->isOpen()) << minute;
  }
}

// Moving over the chart refills one tooltip: the trees of earlier hovers must not pile up, alive and
// unseen, and the one on show must tell the block under the pointer now.
TEST_F(DashboardBodyTest, ManyHoversLeaveAtMostOneLiveTooltipShowingTheBlockUnderThePointer) {
  storeSession("local", "Code", DateTime::local(2026, 3, 5, 9, 0), 1800);
  storeSession("local", "Slack", DateTime::local(2026, 3, 5, 15, 0), 600);
  show();
  DailyTimelineChart& chart = body->timeline();
  auto xOf = [&](double minutesOfDay) {
    const auto& v = chart.viewport();
    return (minutesOfDay - v.start()) / v.span() * chart.area().get_allocated_width();
  };
  std::function<void(Gtk::Widget&, std::string&)> texts = [&](Gtk::Widget& w, std::string& out) {
    if (auto* label = dynamic_cast<Gtk::Label*>(&w); label && label->get_visible()) out += label->get_text() + "|";
    if (auto* c = dynamic_cast<Gtk::Container*>(&w))
      for (Gtk::Widget* child : c->get_children()) texts(*child, out);
  };
  auto tooltipText = [&] {
    std::string out;
    if (chart.tooltip()) texts(*chart.tooltip(), out);
    return out;
  };

  std::vector<WidgetLiveness> seen;
  for (int i = 0; i < 200; ++i) {
    const bool code = i % 2 == 0;
    chart.handleHover(xOf(code ? 9 * 60 + 15 : 15 * 60 + 5));
    if (i % 50 == 49) chart.handleExit();
    if (chart.tooltip()) seen.emplace_back(*chart.tooltip());
    if (i % 40 == 0) pump();
  }
  chart.handleHover(xOf(15 * 60 + 5));
  ASSERT_NE(chart.tooltip(), nullptr);
  seen.emplace_back(*chart.tooltip());
  pump();

  std::set<Gtk::Widget*> live;
  for (const WidgetLiveness& w : seen)
    if (w.widget()) live.insert(w.widget());
  EXPECT_LE(live.size(), 1u);
  EXPECT_TRUE(shown("timeline-tooltip"));
  EXPECT_NE(tooltipText().find("Slack (10m)"), std::string::npos) << tooltipText();
  EXPECT_EQ(tooltipText().find("Code"), std::string::npos) << tooltipText();

  chart.handleHover(xOf(9 * 60 + 15));
  EXPECT_NE(tooltipText().find("Code (30m)"), std::string::npos) << tooltipText();
  chart.handleExit();
  EXPECT_EQ(chart.tooltip(), nullptr);
  EXPECT_FALSE(seen.back().widget()) << "the tooltip outlived the pointer leaving";
}

}  // namespace
}  // namespace tovra
