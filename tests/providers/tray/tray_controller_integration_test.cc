// The tray controller over the app's graph (repository, tracking, tasks) with a stand-in desktop tray
// and a stand-in runner on the window channel: what the menu shows after each trigger, and what its
// items do.
#include "app/providers/tray/tray_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/platform/tray/tray_menu_keys.h"
#include "app/platform/tray/tray_service.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/navigation_providers.h"
#include "app/providers/onboarding_completed_notifier.h"
#include "app/providers/process_exit.h"
#include "app/providers/theme_state_notifier.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/providers/tray/menu_bar_display_mode_notifier.h"
#include "app/providers/tray/tray_providers.h"
#include "app/services/tracking/tracking_service.h"
#include "tests/providers/provider_graph_fixture.h"
#include "tests/support/database_gate.h"
#include "tests/support/fake_desktop_tray.h"

namespace tovra {
namespace {

using testing::FakeDesktopTray;
using testing::settle;

// The runner's side of the window channel: a front window to track, and a record of the other calls;
// "quitApp" answers an error when asked to.
class WindowRunner {
 public:
  explicit WindowRunner(std::shared_ptr<BinaryMessenger> messenger) : _channel(std::move(messenger), "io.tovra/window") {
    _channel.set_method_call_handler([this](const MethodCall& call, MethodResponder responder) {
      if (call.method_name == "getActiveWindow")
        return responder.success(EncodableMap{{"title", "main.cc"}, {"appName", "Code"}, {"bundleId", "Unknown"}});
      calls.push_back(call.method_name);
      if (call.method_name == "quitApp" && failQuit) return responder.error("UNAVAILABLE", "the runner is gone");
      responder.success();
    });
  }
  std::vector<std::string> calls;
  bool failQuit = false;

 private:
  MethodChannel _channel;
};

class TrayControllerTest : public testing::ProviderGraphTest {
 protected:
  TrayControllerTest() {
    configure();
    userId = signUp();
    preferences->setBool(OnboardingCompletedNotifier::kKey, true);
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        engineMessengerProvider.overrideWithValue(messenger),
        sharedPreferencesProvider.overrideWithValue(preferences.get()),
        themePreferencesProvider.overrideWithValue(preferences.get()),
        trayServiceProvider.overrideWithValue(service)});
    ProcessExit::install([this] { ++exits; });
  }
  ~TrayControllerTest() override { ProcessExit::install(nullptr); }

  TrayController& controller() { return *graph().read(trayControllerProvider); }
  // Shows the tray (the provider does not under tests) and lets the first refresh finish.
  void initTray() {
    subscription = graph().listen(trayControllerProvider, [](const auto&, const auto&) {});
    runUntilComplete(controller().init());
    settle();
  }
  void click(const std::string& key) {
    ASSERT_TRUE(seen->onClick) << "the tray is not shown";
    seen->onClick(key);
    settle();
  }
  const TrayMenu& menu() { return *seen->menu; }
  const TrayMenuItem* item(std::string_view key) {
    for (const auto& i : menu())
      if (i.key == key) return &i;
    return nullptr;
  }
  std::vector<std::string> submenuLabels() {
    std::vector<std::string> out;
    for (const auto& i : menu())
      if (i.kind == TrayMenuItem::Kind::submenu) out.push_back(i.label);
    return out;
  }
  models::Task storeTask(std::string id, std::string title, DateTime start, DateTime end, std::string status = "scheduled") {
    models::Task task{.id = id, .userId = userId, .title = title, .status = status};
    task.scheduledStart = start;
    task.scheduledEnd = end;
    return runUntilComplete(repository().upsert(task));
  }
  std::optional<models::Task> stored(const std::string& id) {
    for (auto& task : runUntilComplete(repository().get<models::Task>(ReadPolicy::localOnly)))
      if (task.id == id) return task;
    return std::nullopt;
  }
  static DateTime at(int hour) { return DateTime::local(2026, 3, 5, hour, 0); }

  std::string userId;
  WindowRunner windowRunner{messenger};
  std::shared_ptr<FakeDesktopTray::Seen> seen = std::make_shared<FakeDesktopTray::Seen>();
  std::shared_ptr<TrayService> service =
      std::make_shared<TrayService>(std::make_unique<FakeDesktopTray>(seen), "/app/data/images/tray_icon.png");
  ProviderSubscription subscription;
  int exits = 0;
};

TEST_F(TrayControllerTest, UnderTestsTheProviderShowsNoTray) {
  subscription = graph().listen(trayControllerProvider, [](const auto&, const auto&) {});
  settle();
  EXPECT_FALSE(controller().initialized());
  EXPECT_FALSE(seen->shown);
  graph().read(dashboardRefreshProvider.notifier()).triggerRefresh();
  settle();
  EXPECT_FALSE(seen->menu) << "a refresh before init does nothing";
}

TEST_F(TrayControllerTest, TheMenuAndTitleFollowTrackingTheRefreshCounterAndTheTitleMode) {
  storeTask("a", "Write the report", at(10), at(11));
  initTray();
  ASSERT_TRUE(seen->shown);
  EXPECT_EQ(menu()[0].label, "Tracking paused");
  EXPECT_EQ(seen->title, "Write the report");
  EXPECT_EQ(submenuLabels(), std::vector<std::string>{"Write the report"});

  // Tracking switched from the tray.
  click(std::string(TrayMenuKeys::toggleTracking));
  EXPECT_TRUE(graph().read(trackingStateProvider));
  EXPECT_EQ(menu()[0].label, "Tracking active");
  EXPECT_EQ(item(TrayMenuKeys::toggleTracking)->label, "Pause tracking");

  // A task written elsewhere appears once the refresh counter moves.
  storeTask("b", "Call Ann", at(14), at(15));
  EXPECT_EQ(submenuLabels().size(), 1u);
  graph().read(dashboardRefreshProvider.notifier()).triggerRefresh();
  settle();
  EXPECT_EQ(submenuLabels(), (std::vector<std::string>{"Write the report", "Call Ann"}));

  // The title mode.
  runUntilComplete(graph().read(menuBarDisplayModeProvider.notifier()).setMode(MenuBarDisplayMode::nextTask));
  settle();
  EXPECT_EQ(seen->title, "Call Ann");
  runUntilComplete(graph().read(menuBarDisplayModeProvider.notifier()).setMode(MenuBarDisplayMode::dailyHours));
  settle();
  EXPECT_EQ(seen->title, "0m");
  runUntilComplete(graph().read(trackingStateProvider.notifier()).stopTracking());
}

TEST_F(TrayControllerTest, CompletingFromTheTrayStoresTheTaskAndRefreshes) {
  storeTask("a", "Write the report", at(10), at(11));
  storeTask("b", "Call Ann", at(14), at(15));
  initTray();
  ASSERT_TRUE(item(TrayMenuKeys::completeCurrentTask)->enabled);
  const int counter = graph().read(dashboardRefreshProvider);

  click(std::string(TrayMenuKeys::completeCurrentTask));
  EXPECT_EQ(stored("a")->statusEnum(), models::TaskStatus::completed);
  EXPECT_TRUE(stored("a")->completedAt);
  EXPECT_EQ(graph().read(dashboardRefreshProvider), counter + 1);
  EXPECT_FALSE(item(TrayMenuKeys::completeCurrentTask)->enabled);
  EXPECT_EQ(seen->title, "No active task");

  click(TrayMenuKeys::completeTask("b"));
  EXPECT_EQ(stored("b")->statusEnum(), models::TaskStatus::completed);
  EXPECT_TRUE(submenuLabels().empty());
}

TEST_F(TrayControllerTest, AnIdNotAmongTodaysTasksOnlyWarns) {
  storeTask("a", "Write the report", at(10), at(11));
  initTray();
  storeTask("late", "Added after the refresh", at(12), at(13));
  for (const std::string id : {"", "late"}) {
    logs.lines.clear();
    click(TrayMenuKeys::completeTask(id));
    EXPECT_TRUE(logs.has("[TrayController] Tray asked to complete unknown task " + id)) << "[" << id << "]";
  }
  EXPECT_EQ(stored("late")->statusEnum(), models::TaskStatus::scheduled);
  EXPECT_EQ(stored("a")->statusEnum(), models::TaskStatus::scheduled);
}

TEST_F(TrayControllerTest, AFailedRefreshKeepsThePreviousMenuAndTitle) {
  storeTask("a", "Write the report", at(10), at(11));
  initTray();
  const TrayMenu before = menu();
  const int menus = seen->menus;
  // A task written since (another day's), so the next refresh reads the store again, and cannot.
  storeTask("tomorrow", "Plan the week", DateTime::local(2026, 3, 6, 10, 0), DateTime::local(2026, 3, 6, 11, 0));
  auto dropTasks = [](sqlite::Connection& c) { c.execute("DROP TABLE Task"); };
  runUntilComplete(testing::onDatabase(repository().localDatabase().database(), dropTasks));
  runUntilComplete(controller().refreshMenu());
  EXPECT_TRUE(logs.has("[TrayController] Failed to refresh tray menu")) << ::testing::PrintToString(logs.lines);
  EXPECT_EQ(seen->menus, menus);
  EXPECT_EQ(menu(), before);
  EXPECT_EQ(seen->title, "Write the report");
}

// Today runs from local midnight to the next: 25 Oct's 25th hour is still today, and neither Berlin's
// 29 Mar (23 hours) nor Lord Howe's 4 Oct (23.5 hours) lists the next morning.
TEST_F(TrayControllerTest, OnAClockChangeDayTodayIsMidnightToMidnight) {
  struct Planned {
    const char* title;
    int month, day, hour, minute, lengthMinutes;
  };
  struct Case {
    const char* zone;
    int month, day, hour;  // now, 2026
    std::vector<Planned> tasks;
    std::vector<std::string> wantListed;
  };
  const Case cases[] = {
      {"Europe/Berlin", 10, 25, 22, {{"Berlin late", 10, 25, 23, 15, 30}}, {"Berlin late"}},
      {"Europe/Berlin", 3, 29, 10, {{"Berlin evening", 3, 29, 23, 0, 30}, {"Berlin next day", 3, 30, 0, 15, 30}},
       {"Berlin evening"}},
      {"Australia/Lord_Howe", 10, 4, 10, {{"Howe evening", 10, 4, 23, 0, 30}, {"Howe next day", 10, 5, 0, 10, 10}},
       {"Howe evening"}},
  };
  int stored = 0;
  for (const Case& c : cases) {
    testing::ScopedTimeZone zone(c.zone);
    clock.setNowMicros(DateTime::local(2026, c.month, c.day, c.hour).microsecondsSinceEpoch());
    for (const Planned& p : c.tasks) {
      const DateTime start = DateTime::local(2026, p.month, p.day, p.hour, p.minute);
      storeTask("t" + std::to_string(++stored), p.title, start, start + std::chrono::minutes(p.lengthMinutes));
    }
    if (!seen->menu)
      initTray();
    else
      runUntilComplete(controller().refreshMenu());
    EXPECT_EQ(submenuLabels(), c.wantListed) << c.zone << " " << c.day;
  }
}

TEST_F(TrayControllerTest, CreateAndSettingsOpenTheWindowAtTheirSection) {
  initTray();
  struct Case {
    std::string_view key;
    AppSection section;
  };
  for (const Case c : {Case{TrayMenuKeys::createTask, AppSection::calendar}, Case{TrayMenuKeys::settings, AppSection::settings}}) {
    windowRunner.calls.clear();
    graph().read(pendingNavigationProvider.notifier()).set(std::nullopt);
    click(std::string(c.key));
    EXPECT_EQ(windowRunner.calls, std::vector<std::string>{"showWindow"}) << c.key;
    EXPECT_EQ(graph().read(pendingNavigationProvider), c.section) << c.key;
  }
  windowRunner.calls.clear();
  click(std::string(TrayMenuKeys::openApp));
  EXPECT_EQ(windowRunner.calls, std::vector<std::string>{"showWindow"});
}

TEST_F(TrayControllerTest, BeforeTheFirstRunFlowIsDoneTheTrayCannotStartTrackingUnderTheDefaultStorageChoice) {
  struct Case {
    const char* name;
    bool onboardingDone;
    bool toggleEnabled, trackingAfterClick;
  };
  const Case cases[] = {
      {"onboarding not done: the storage choice is not set yet", false, false, false},
      {"onboarding done", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    preferences->setBool(OnboardingCompletedNotifier::kKey, c.onboardingDone);
    seen = std::make_shared<FakeDesktopTray::Seen>();
    service = std::make_shared<TrayService>(std::make_unique<FakeDesktopTray>(seen), "/app/data/images/tray_icon.png");
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        engineMessengerProvider.overrideWithValue(messenger),
        sharedPreferencesProvider.overrideWithValue(preferences.get()),
        themePreferencesProvider.overrideWithValue(preferences.get()),
        trayServiceProvider.overrideWithValue(service)});
    initTray();
    EXPECT_EQ(item(TrayMenuKeys::toggleTracking)->enabled, c.toggleEnabled);
    click(std::string(TrayMenuKeys::toggleTracking));
    EXPECT_EQ(graph().read(trackingStateProvider), c.trackingAfterClick);
    EXPECT_EQ(graph().read(trackingServiceProvider)->isSampling(), c.trackingAfterClick);
    if (!c.onboardingDone) {
      // The way out: finishing the flow lets the tray start tracking.
      runUntilComplete(graph().read(onboardingCompletedProvider.notifier()).shared_from_this()->completeOnboarding());
      graph().read(dashboardRefreshProvider.notifier()).triggerRefresh();
      settle();
      EXPECT_TRUE(item(TrayMenuKeys::toggleTracking)->enabled);
      click(std::string(TrayMenuKeys::toggleTracking));
      EXPECT_TRUE(graph().read(trackingServiceProvider)->isSampling());
    }
    runUntilComplete(graph().read(trackingStateProvider.notifier()).stopTracking());
    subscription = {};
    container.reset();
    settle();
  }
}

// The runner gives up the program's name when asked to quit; anything the app waits on before that (the
// running session stored and uploaded, here on a slow disk) leaves a start made meanwhile handing over
// to a program that then quits. The runner's shutdown stops tracking.
TEST_F(TrayControllerTest, QuitAsksTheRunnerToQuitBeforeWaitingOnTheTrackingStop) {
  initTray();
  click(std::string(TrayMenuKeys::toggleTracking));
  ASSERT_TRUE(graph().read(trackingServiceProvider)->isSampling());
  {
    testing::DatabaseGate gate(repository().localDatabase().database());
    seen->onClick(std::string(TrayMenuKeys::quit));
    drainMainContext();
    EXPECT_EQ(windowRunner.calls, std::vector<std::string>{"quitApp"}) << "the quit waited on the disk";
    EXPECT_FALSE(seen->shown);
  }
  settle();
  EXPECT_EQ(windowRunner.calls, std::vector<std::string>{"quitApp"});
  EXPECT_EQ(exits, 0) << "the runner quits the program";
}

TEST_F(TrayControllerTest, QuitEndsTheProcessItselfWhenTheRunnerCannot) {
  windowRunner.failQuit = true;
  initTray();
  click(std::string(TrayMenuKeys::quit));
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(logs.has("[WindowControlService] quitApp failed, exiting process"));
}

}  // namespace
}  // namespace tovra
