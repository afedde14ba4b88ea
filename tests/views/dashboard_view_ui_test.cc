// The dashboard shell on a real display: the rail and its screens, toasts over it, the tour at the
// first frame, navigation requests, and the sign-out progress dialog.
#include "app/views/dashboard_view.h"

#include <gtest/gtest.h>

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "app/components/app_toast.h"
#include "app/components/coach_mark_overlay.h"
#include "app/components/dashboard/sidebar_activity_rail.h"
#include "app/components/gtkmm_init.h"
#include "app/components/toast_host.h"
#include "app/components/widget_liveness.h"
#include "app/core/async/spawn.h"
#include "app/core/ids/uuid.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/core_providers.h"
#include "app/providers/locale_state_notifier.h"
#include "app/providers/reports_model.h"
#include "app/providers/section_tour_notifier.h"
#include "app/providers/tour_completed_notifier.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/auth/supabase_service.h"
#include "app/views/calendar_view.h"
#include "app/views/categories_view.h"
#include "app/views/dashboard_body.h"
#include "app/views/reports_view.h"
#include "app/views/settings_view.h"
#include "tests/components/widget_finder.h"
#include "tests/providers/provider_graph_fixture.h"

namespace tovra {
namespace {

using testing::findByName;
using testing::findInAnyWindow;
using testing::pumpUntil;
using testing::settle;

class DashboardViewTest : public testing::ProviderGraphTest {
 protected:
  DashboardViewTest() {
    initGtkmm();
    configure();
  }
  ~DashboardViewTest() override {
    window.reset();
    settle();
  }

  void show() {
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(1100, 720);
    host = Gtk::make_managed<ToastHost>();
    view = Gtk::make_managed<DashboardView>(graph());
    host->add(*view);
    window->add(*host);
    window->show_all();
    testing::showAndWait(*window);
  }
  // Lets the first frame's work run to its end.
  void arrive() {
    testing::pump();
    settle();
    testing::pump();
  }

  Gtk::Widget* shown(const std::string& name) {
    Gtk::Widget* widget = findByName(*window, name);
    return widget && widget->get_mapped() ? widget : nullptr;
  }
  // A screen on show, told by its type: any widget can take a screen's name.
  template <class Screen>
  Screen* shownScreen(const std::string& name) {
    return dynamic_cast<Screen*>(shown(name));
  }
  void click(const std::string& name) {
    auto* button = dynamic_cast<Gtk::Button*>(findByName(*window, name));
    ASSERT_NE(button, nullptr) << name;
    button->clicked();
    testing::pump();
  }
  bool highlighted(const std::string& name) {
    Gtk::Widget* w = findByName(*window, name);
    return w && w->get_style_context()->has_class("highlighted");
  }

  std::unique_ptr<Gtk::Window> window;
  ToastHost* host = nullptr;
  DashboardView* view = nullptr;
};

// A language chosen while the shell is up reaches the rail and the screen at once, not at the next start.
TEST_F(DashboardViewTest, ChoosingALanguageRedrawsTheRailAndTheDashboardAtOnce) {
  struct BackToEnglish {
    ~BackToEnglish() { runUntilComplete(LocaleSettings::instance().setLocale(AppLocale::en)); }
  } backToEnglish;
  runUntilComplete(LocaleSettings::instance().setLocale(AppLocale::en));
  signUp("ann@example.com");
  runUntilComplete(graph().read(tourCompletedProvider.notifier()).completeTour());
  show();
  arrive();
  auto title = [&] {
    auto* label = dynamic_cast<Gtk::Label*>(findByName(*window, "dashboard-title"));
    return label && label->get_mapped() ? std::string(label->get_text()) : std::string();
  };
  auto railTip = [&](int index) {
    Gtk::Widget* tile = findByName(*window, "rail-item-" + std::to_string(index));
    return tile ? std::string(tile->get_tooltip_text()) : std::string();
  };
  ASSERT_TRUE(pumpUntil([&] { return title() == "Dashboard"; }));
  ASSERT_EQ(railTip(1), "Reports");

  runUntilComplete(graph().read(localeStateProvider.notifier()).setLocale(AppLocale::fr));
  testing::pump();

  EXPECT_EQ(title(), "Tableau de bord");
  EXPECT_EQ(railTip(0), "Tableau de bord");
  EXPECT_EQ(railTip(1), "Rapports");
  EXPECT_TRUE(highlighted("rail-item-0"));
}

TEST_F(DashboardViewTest, TheRailWithoutProjectsShowsTheChosenScreen) {
  signUp("ann@example.com");
  runUntilComplete(graph().read(tourCompletedProvider.notifier()).completeTour());
  show();
  arrive();

  for (int index : {0, 1, 4, 2, 5, 3})
    EXPECT_NE(findByName(*window, "rail-item-" + std::to_string(index)), nullptr) << index;
  EXPECT_EQ(findByName(*window, "rail-item-7"), nullptr);
  EXPECT_EQ(view->rail().model().initials, "AN");
  EXPECT_EQ(view->rail().model().userLabel, "ann@example.com");
  EXPECT_NE(shownScreen<DashboardBody>("dashboard-body"), nullptr);
  EXPECT_TRUE(highlighted("rail-item-0"));

  click("rail-item-1");
  EXPECT_NE(shownScreen<ReportsView>("reports-view"), nullptr);
  EXPECT_EQ(shown("dashboard-body"), nullptr);
  EXPECT_TRUE(highlighted("rail-item-1"));
  EXPECT_FALSE(highlighted("rail-item-0"));

  click("rail-profile");
  EXPECT_NE(shownScreen<SettingsView>("settings-view"), nullptr);
  EXPECT_FALSE(highlighted("rail-item-3"));
  EXPECT_EQ(view->rail().model().highlightedIndex, DashboardShell::kProfile);

  graph().read(pendingNavigationProvider.notifier()).set(AppSection::calendar);
  testing::pump();
  EXPECT_NE(shownScreen<CalendarView>("calendar-view"), nullptr);
}

TEST_F(DashboardViewTest, TheFirstFrameStartsTrackingAndTheTourWhoseSkipCompletesIt) {
  signUp();
  show();
  ASSERT_TRUE(pumpUntil([&] { return findByName(*window, "tour-skip") != nullptr; }));
  arrive();

  EXPECT_TRUE(graph().read(trackingStateProvider));
  EXPECT_EQ(runner.samples, 1);
  EXPECT_TRUE(view->rail().model().trackingOn);
  EXPECT_EQ(view->tour()->currentIdentifier(), "tracking_card");

  click("tour-skip");
  settle();
  EXPECT_TRUE(graph().read(tourCompletedProvider));
  EXPECT_EQ(findByName(*window, "tour-skip"), nullptr);
}

TEST_F(DashboardViewTest, ANewToastOverTheShellReplacesTheOldOne) {
  signUp();
  runUntilComplete(graph().read(tourCompletedProvider.notifier()).completeTour());
  show();
  arrive();
  AppToast::info(*view, "First");
  AppToast::error(*view, "Second");
  testing::pump();
  auto toasts = testing::findAllByName(*window, "app-toast");
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(dynamic_cast<Gtk::Label*>(findByName(*toasts[0], "app-toast-message"))->get_text(), "Second");
}

TEST_F(DashboardViewTest, SignOutShowsItsProgressUntilTheUserIsSignedOut) {
  signUp();
  runUntilComplete(graph().read(tourCompletedProvider.notifier()).completeTour());
  show();
  arrive();

  bool done = false;
  auto signOut = [](DashboardShell* shell, bool* finished) -> Task<void> {
    co_await shell->signOut();
    *finished = true;
  };
  spawn(signOut(&view->shell(), &done), "Test");
  auto* text = dynamic_cast<Gtk::Label*>(findInAnyWindow("sign-out-dialog-text"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->get_text(), "Sign Out...");

  ASSERT_TRUE(pumpUntil([&] {
    settle();
    return done;
  }));
  EXPECT_EQ(findInAnyWindow("sign-out-dialog"), nullptr);
  EXPECT_FALSE(graph().read(supabaseServiceProvider)->currentUser().has_value());
}

// A screen that is left must go with its subscriptions: kept alive out of sight, every left dashboard
// re-computed on each refresh and every left reports screen loaded its whole range again.
TEST_F(DashboardViewTest, ScreensLeftBySectionOrLanguageChangesAreDestroyed) {
  struct BackToEnglish {
    ~BackToEnglish() { runUntilComplete(LocaleSettings::instance().setLocale(AppLocale::en)); }
  } backToEnglish;
  signUp("ann@example.com");
  runUntilComplete(graph().read(tourCompletedProvider.notifier()).completeTour());
  show();
  arrive();

  std::vector<WidgetLiveness> bodies;
  std::vector<std::weak_ptr<ReportsModel>> models;
  auto onScreen = [&] {
    if (auto* body = dynamic_cast<DashboardBody*>(findByName(*window, "dashboard-body"))) bodies.emplace_back(*body);
    if (auto* reports = dynamic_cast<ReportsView*>(findByName(*window, "reports-view")))
      models.push_back(reports->model().shared_from_this());
  };
  auto setLocale = [&](AppLocale locale) {
    runUntilComplete(graph().read(localeStateProvider.notifier()).setLocale(locale));
    testing::pump();
  };
  auto live = [&] {
    testing::pump();
    std::pair<int, int> n{0, 0};
    for (const WidgetLiveness& body : bodies) n.first += body.widget() != nullptr;
    for (const auto& model : models) n.second += !model.expired();
    return n;
  };

  onScreen();
  for (int round = 0; round < 5; ++round) {
    click("rail-item-1");
    onScreen();
    click("rail-item-0");
    onScreen();
  }
  setLocale(AppLocale::fr);
  onScreen();
  EXPECT_EQ(live(), std::make_pair(1, 0)) << "dashboard bodies, reports models";

  click("rail-item-1");
  onScreen();
  setLocale(AppLocale::en);
  onScreen();
  EXPECT_EQ(live(), std::make_pair(0, 1)) << "dashboard bodies, reports models";
}

// Categories visited again after a language change: its lists were loaded on the first visit, and the
// pages filled before the screen was first shown stayed on their spinners for good.
TEST_F(DashboardViewTest, CategoriesShowsItsRowsOnEveryTabAfterALanguageChange) {
  struct BackToEnglish {
    ~BackToEnglish() { runUntilComplete(LocaleSettings::instance().setLocale(AppLocale::en)); }
  } backToEnglish;
  const std::string user = signUp("ann@example.com");
  runUntilComplete(graph().read(tourCompletedProvider.notifier()).completeTour());
  runUntilComplete(graph().read(categoriesTourCompletedProvider.notifier()).completeTour());
  const DateTime start = DateTime::local(2026, 3, 5, 9, 0);
  runUntilComplete(repository().localDatabase().upsert(models::AppSession{
      .id = Uuid::v4(), .userId = user, .appName = "Code", .startTime = start,
      .endTime = start + std::chrono::minutes(10), .durationSeconds = 600}));
  show();
  arrive();
  auto appRowShown = [&] { return shown("app-card-Code") != nullptr; };
  click("rail-item-2");
  ASSERT_TRUE(pumpUntil(appRowShown));

  click("rail-item-3");
  runUntilComplete(graph().read(localeStateProvider.notifier()).setLocale(AppLocale::de));
  testing::pump();
  click("rail-item-2");

  EXPECT_TRUE(pumpUntil(appRowShown));
  auto* categories = dynamic_cast<CategoriesView*>(findByName(*window, "categories-view"));
  ASSERT_NE(categories, nullptr);
  for (const char* tab : {"apps", "websites", "categories", "rules"}) {
    categories->showTab(tab);
    auto contentShown = [&] { return shown(std::string(tab) + "-tab-content") != nullptr; };
    EXPECT_TRUE(pumpUntil(contentShown)) << tab;
  }
}

}  // namespace
}  // namespace tovra
