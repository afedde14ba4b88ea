// The dashboard shell over the app's provider graph and the development backend: the first frame,
// navigation and its requests, the tour replay, the reminder of an unknown storage choice, and sign-out.
#include "app/providers/dashboard_shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "app/core/async/spawn.h"
#include "app/core/ids/uuid.h"
#include "app/models/app_session.h"
#include "app/models/category.h"
#include "app/models/hourly_app_aggregate.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/providers/analytics/screen_analytics.h"
#include "app/providers/app_container.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/restore_at_start_notice.h"
#include "app/providers/user_preference_sources_provider.h"
#include "app/providers/service_providers.h"
#include "app/providers/tour_completed_notifier.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/auth/supabase_service.h"
#include "app/services/tracking/tracking_service.h"
#include "tests/providers/provider_graph_fixture.h"
#include "tests/support/stand_in_server.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;
using testing::settle;

class DashboardShellTest : public testing::ProviderGraphTest {
 protected:
  DashboardShellTest() {
    configure();
    screenAnalytics.onTrackScreen = [this](std::string name) { screens.push_back(name); };
    screenAnalytics.onTrackFeatureUse = [this](std::string feature, ScreenAnalytics::Properties p) {
      features.push_back(feature + " enabled=" + p["enabled"]);
    };
  }
  ~DashboardShellTest() override {
    if (shell) shell->unmount();
    settle();
  }

  DashboardShell& open() {
    DashboardShell::View view;
    view.rebuild = [this] { ++rebuilds; };
    view.showTour = [this] { events.push_back("tour"); };
    view.ensureAccessibilityPermission = [this]() -> Task<void> {
      events.push_back("permission");
      co_return;
    };
    view.openSignOutDialog = [this] { events.push_back("dialog open"); };
    view.closeSignOutDialog = [this] { events.push_back("dialog closed"); };
    view.showToast = [this](ToastRequest request) { toasts.push_back(std::move(request)); };
    shell = DashboardShell::create(graph(), std::move(view));
    return *shell;
  }

  // Mounts the shell and ends its first frame; what it told at that frame is in `toasts`.
  void openToTheFirstFrame() {
    toasts.clear();
    open();
    shell->frameEnded();
    settle();
  }

  bool tracking() { return graph().read(trackingStateProvider); }
  int refreshes() { return graph().read(dashboardRefreshProvider); }
  SettingsSection section() { return graph().read(settingsSectionProvider); }

  void storeSession(const std::string& user, DateTime start) {
    if (!coding) {
      coding = std::make_shared<const models::Category>(runUntilComplete(repository().localDatabase().upsert(
          models::Category{.id = 1, .displayName = "Coding", .colorHex = "#111111", .isFocusCategory = true})));
    }
    runUntilComplete(repository().upsert(models::AppSession{.id = Uuid::v4(),
                                                            .userId = user,
                                                            .appName = "Code",
                                                            .category = coding,
                                                            .startTime = start,
                                                            .endTime = start + 10min,
                                                            .durationSeconds = 600}));
  }
  // The local days that hold block rows.
  std::set<std::string> daysWithBlocks() {
    std::set<std::string> days;
    for (const auto& row : runUntilComplete(repository().get<models::HourlyAppAggregate>(ReadPolicy::localOnly)))
      days.insert(row.hour.toLocal().toIso8601String().substr(0, 10));
    return days;
  }

  std::shared_ptr<DashboardShell> shell;
  std::shared_ptr<const models::Category> coding;
  std::vector<std::string> screens;
  std::vector<std::string> features;
  std::vector<std::string> events;
  std::vector<ToastRequest> toasts;
  int rebuilds = 0;
};

TEST_F(DashboardShellTest, TheFirstFrameStartsTrackingOnceRebuildsTheWeekAndShowsTheTour) {
  const std::string user = signUp();
  // 2026-03-05 10:00 is "now": one session a week ago (out of reach), six days ago and today.
  storeSession(user, DateTime::local(2026, 2, 26, 9, 0));
  storeSession(user, DateTime::local(2026, 2, 27, 9, 0));
  storeSession(user, DateTime::local(2026, 3, 5, 9, 0));
  const int before = refreshes();

  open();
  EXPECT_EQ(screens, (std::vector<std::string>{"DashboardScreen"}));
  shell->frameEnded();
  shell->frameEnded();
  settle();

  EXPECT_TRUE(tracking());
  EXPECT_EQ(runner.samples, 1);  // one start, one first sample
  EXPECT_EQ(events, (std::vector<std::string>{"permission", "tour"}));
  EXPECT_EQ(daysWithBlocks(), (std::set<std::string>{"2026-02-27", "2026-03-05"}));
  EXPECT_GE(refreshes(), before + 2);  // after today's rebuild and after the re-read
  EXPECT_FALSE(logs.has("Error syncing data from Supabase on startup"));
  EXPECT_EQ(screens.size(), 1u);
}

// Started late on a 25-hour day or early after a short one, the first frame still rebuilds today and
// the six calendar days before it, each once; 24-hour steps back would miss one and rebuild another twice.
struct StartOnAClockChangeDay {
  const char* name;
  const char* zone;
  int month, day, hour, minute;                // now, 2026
  std::vector<std::pair<int, int>> sessions;   // (month, day) of a session at 00:05, 2026
  std::set<std::string> wantDays;
};

void PrintTo(const StartOnAClockChangeDay& c, std::ostream* out) { *out << c.name; }

class DashboardShellStartTest : public DashboardShellTest, public ::testing::WithParamInterface<StartOnAClockChangeDay> {};

TEST_P(DashboardShellStartTest, TheFirstFrameRebuildsTodayAndTheSixDaysBeforeIt) {
  const StartOnAClockChangeDay& c = GetParam();
  testing::ScopedTimeZone zone(c.zone);
  clock.setNowMicros(DateTime::local(2026, c.month, c.day, c.hour, c.minute).microsecondsSinceEpoch());
  const std::string user = signUp();
  for (const auto& [month, day] : c.sessions) storeSession(user, DateTime::local(2026, month, day, 0, 5));

  open();
  runUntilComplete(shell->firstFrame());
  settle();
  EXPECT_EQ(daysWithBlocks(), c.wantDays);
}

INSTANTIATE_TEST_SUITE_P(
    ClockChanges, DashboardShellStartTest,
    ::testing::Values(
        StartOnAClockChangeDay{"Berlin25Oct2330", "Europe/Berlin", 10, 25, 23, 30,
                               {{10, 18}, {10, 19}, {10, 20}, {10, 21}, {10, 22}, {10, 23}, {10, 24}, {10, 25}},
                               {"2026-10-19", "2026-10-20", "2026-10-21", "2026-10-22", "2026-10-23", "2026-10-24",
                                "2026-10-25"}},
        StartOnAClockChangeDay{"Berlin30Mar0030", "Europe/Berlin", 3, 30, 0, 30,
                               {{3, 23}, {3, 24}, {3, 25}, {3, 26}, {3, 27}, {3, 28}, {3, 29}, {3, 30}},
                               {"2026-03-24", "2026-03-25", "2026-03-26", "2026-03-27", "2026-03-28", "2026-03-29",
                                "2026-03-30"}},
        StartOnAClockChangeDay{"LordHowe5Oct0015", "Australia/Lord_Howe", 10, 5, 0, 15,
                               {{9, 28}, {9, 29}, {9, 30}, {10, 1}, {10, 2}, {10, 3}, {10, 4}, {10, 5}},
                               {"2026-09-29", "2026-09-30", "2026-10-01", "2026-10-02", "2026-10-03", "2026-10-04",
                                "2026-10-05"}}),
    [](const ::testing::TestParamInfo<StartOnAClockChangeDay>& info) { return std::string(info.param.name); });

TEST_F(DashboardShellTest, WithTrackingOnAndTheTourDoneTheFirstFrameLeavesBothAlone) {
  signUp();
  runUntilComplete(graph().read(trackingStateProvider.notifier()).toggleTracking());
  runUntilComplete(graph().read(tourCompletedProvider.notifier()).completeTour());
  open();
  runUntilComplete(shell->firstFrame());
  settle();
  EXPECT_TRUE(tracking());
  EXPECT_EQ(events, (std::vector<std::string>{"permission"}));
}

TEST_F(DashboardShellTest, WithoutASignedInUserTheFirstFrameRebuildsAndReadsNothing) {
  storeSession("someone", DateTime::local(2026, 3, 5, 9, 0));
  const int before = refreshes();
  backend.clearRequests();
  open();
  runUntilComplete(shell->firstFrame());
  settle();
  EXPECT_FALSE(tracking());
  EXPECT_TRUE(daysWithBlocks().empty());
  EXPECT_EQ(refreshes(), before);
  EXPECT_TRUE(backend.requestsTo("GET", "/rest/v1/").empty());
}

TEST_F(DashboardShellTest, ProfileAndSettingsShareAnIndexButNotTheirHighlightOrName) {
  open();
  shell->selectNav(DashboardShell::kProfile);
  EXPECT_EQ(shell->selectedIndex(), DashboardShell::kSettings);
  EXPECT_EQ(shell->highlightedIndex(), DashboardShell::kProfile);
  EXPECT_EQ(section(), SettingsSection::account);

  shell->selectNav(DashboardShell::kSettings);  // settings after the profile: the general page
  EXPECT_EQ(shell->highlightedIndex(), DashboardShell::kSettings);
  EXPECT_EQ(section(), SettingsSection::general);

  graph().read(settingsSectionProvider.notifier()).set(SettingsSection::tracking);
  shell->selectNav(DashboardShell::kSettings);  // again: the page stays
  EXPECT_EQ(section(), SettingsSection::tracking);

  shell->selectNav(DashboardShell::kCalendar);
  EXPECT_EQ(shell->highlightedIndex(), DashboardShell::kCalendar);
  EXPECT_EQ(screens, (std::vector<std::string>{"DashboardScreen", "ProfileScreen", "SettingsScreen", "SettingsScreen",
                                               "CalendarScreen"}));
  EXPECT_EQ(rebuilds, 4);
}

TEST_F(DashboardShellTest, ANavigationRequestIsFollowedAndClearedOnlyWhileTheShellIsShown) {
  open();
  auto& pending = graph().read(pendingNavigationProvider.notifier());
  pending.set(AppSection::calendar);
  EXPECT_EQ(shell->selectedIndex(), DashboardShell::kCalendar);
  EXPECT_EQ(graph().read(pendingNavigationProvider), std::nullopt);
  EXPECT_EQ(screens.back(), "CalendarScreen");

  shell->unmount();
  pending.set(AppSection::integrations);
  EXPECT_EQ(shell->selectedIndex(), DashboardShell::kCalendar);
  EXPECT_EQ(graph().read(pendingNavigationProvider), AppSection::integrations);
}

TEST_F(DashboardShellTest, ResettingTheTourReturnsToTheDashboardAndShowsIt) {
  signUp();
  auto& tour = graph().read(tourCompletedProvider.notifier());
  runUntilComplete(tour.completeTour());
  open();
  shell->selectNav(DashboardShell::kReports);
  runUntilComplete(tour.resetTour());
  EXPECT_EQ(shell->selectedIndex(), DashboardShell::kDashboard);
  EXPECT_EQ(events, (std::vector<std::string>{"tour"}));
}

TEST_F(DashboardShellTest, TheTrackingSwitchReportsTheNewState) {
  signUp();
  open();
  shell->toggleTracking();
  settle();
  EXPECT_TRUE(tracking());
  shell->toggleTracking();
  settle();
  EXPECT_FALSE(tracking());
  EXPECT_EQ(features, (std::vector<std::string>{"tracking_toggle enabled=true", "tracking_toggle enabled=false"}));
}

TEST_F(DashboardShellTest, TheTrackingSwitchTheUserLeftIsTheOneTheNextStartHonours) {
  struct Case {
    const char* name;
    int togglesBeforeQuit;  // after the first frame started tracking
    bool trackingAfterRestart;
  };
  const Case cases[] = {
      {"never touched: tracking starts", 0, true},
      {"switched off: stays off", 1, false},
      {"switched off and on again: starts", 2, true},
  };
  signUp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = PreferencesStore::open(dir / (std::string("restart-") + std::to_string(c.togglesBeforeQuit) + ".json"));
    container = makeAppContainer(*run, {.messenger = messenger});
    open();
    runUntilComplete(shell->firstFrame());
    settle();
    ASSERT_TRUE(tracking());
    for (int i = 0; i < c.togglesBeforeQuit; ++i) {
      shell->toggleTracking();
      settle();
    }
    // Quit: the shutdown stops tracking, which is not the user's switch.
    runUntilComplete(graph().read(trackingStateProvider.notifier()).stopTracking());
    runUntilComplete(run->flush());
    shell->unmount();
    shell.reset();
    container.reset();
    settle();
    run.reset();

    auto nextRun = PreferencesStore::open(dir / (std::string("restart-") + std::to_string(c.togglesBeforeQuit) + ".json"));
    container = makeAppContainer(*nextRun, {.messenger = messenger});
    const int samplesBefore = runner.samples;
    open();
    runUntilComplete(shell->firstFrame());
    settle();
    EXPECT_EQ(tracking(), c.trackingAfterRestart) << "the rail and the tray show this state";
    EXPECT_EQ(runner.samples > samplesBefore, c.trackingAfterRestart) << "the state is what the service does";
    shell->unmount();
    shell.reset();
    container.reset();
    settle();
  }
}

TEST_F(DashboardShellTest, SignOutStoresTheRunningSessionAndGivesUpOnASlowFlushAfterFiveSeconds) {
  const std::string user = signUp();
  testing::StandInServer slow;
  slow.hang("POST", "/rest/v1/AppSession");
  runUntilComplete(graph().read(trackingStateProvider.notifier()).toggleTracking());
  // The first sample's categorisation upload lands before time moves: still on its way a minute later,
  // it would stand in the queue as a send in progress and the flush would rightly send nothing beside it.
  settle();
  clock.advance(60s);
  // Queued now, so the queue's own ticks have not tried it yet.
  const std::int64_t created = clock.nowMicros() / 1000 - 60'000;
  auto insert = [=, url = slow.baseUrl() + "/rest/v1/AppSession"](sqlite::Connection& c) {
    c.execute(
        "INSERT INTO HttpJobs (attempts, body, encoding, headers, locked, request_method, updated_at, url, created_at) "
        "VALUES (1, '{}', 'utf-8', '{}', 0, 'POST', ?, ?, ?)",
        {created, url, created});
  };
  runUntilComplete(testing::onDatabase(repository().uploadQueue().database(), std::move(insert)));
  open();

  bool done = false;
  auto signOut = [](std::shared_ptr<DashboardShell> s, bool* finished) -> Task<void> {
    co_await s->signOut();
    *finished = true;
  };
  spawn(signOut(shell, &done), "Test");
  // Time stands still: the flush's request arrives, or the sign-out ends without it.
  while (slow.requests().empty() && !done) g_main_context_iteration(nullptr, TRUE);
  ASSERT_FALSE(slow.requests().empty()) << "the flush never started";
  const std::int64_t waiting = clock.nowMicros();
  EXPECT_FALSE(logs.has("Error during logout sync"));
  clock.advance(5s);
  // The hanging upload stays in flight, so the loop runs until the sign-out is through.
  while (!done) g_main_context_iteration(nullptr, TRUE);

  EXPECT_EQ(clock.nowMicros() - waiting, 5'000'000);
  EXPECT_TRUE(logs.has("[DashboardView] Error during logout sync | Timed out after 5000 ms"));
  EXPECT_EQ(events, (std::vector<std::string>{"dialog open", "dialog closed"}));
  EXPECT_FALSE(tracking());
  EXPECT_FALSE(graph().read(supabaseServiceProvider)->currentUser().has_value());
  // The session that ran when the user signed out is stored, under that user, with its end.
  auto sessions = runUntilComplete(repository().get<models::AppSession>(ReadPolicy::localOnly));
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].userId, user);
  EXPECT_TRUE(sessions[0].endTime.has_value());
  // ...and counted in today's blocks, rebuilt before the flush.
  EXPECT_EQ(daysWithBlocks(), (std::set<std::string>{"2026-03-05"}));
}

// A restore the start could not apply used to be told only in the log: the user went on tracking on the
// records the restore was to replace. One it applied was not told at all: the records changed under the
// user without a word. The shell says either once a start, at its first frame.
TEST_F(DashboardShellTest, ARestoreTheStartAppliedOrCouldNotApplyIsToldOnceAtTheFirstFrame) {
  using Kind = PendingRestoreOutcome::Kind;
  struct Case {
    const char* name;
    Kind outcome;
    std::optional<std::string> told;
  };
  const Case cases[] = {
      {"nothing was staged", Kind::none, std::nullopt},
      {"the restore was applied", Kind::applied, "Your backup is restored: the records you see now are the backup's."},
      {"another program held the database", Kind::postponed,
       "Your backup is not restored yet: another program has your Tovra records open. Close it; the backup is "
       "restored at the next start."},
      {"the staged file failed its check", Kind::rejected,
       "The downloaded backup could not be restored: it failed its check. Your current records stay as they are."},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    container = makeAppContainer(*preferences, {.messenger = messenger, .restoreAtStart = c.outcome},
                                 {userPreferenceSourcesProvider.overrideWithValue(
                                     {[] { return std::string("Europe/Berlin"); }, [] { return std::string("en"); }})});
    signUp("restore" + std::to_string(++n) + "@example.com");
    openToTheFirstFrame();
    ASSERT_EQ(toasts.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(toasts[0].message, *c.told);
      // The shell a later sign-in makes in the same run says nothing again.
      shell->unmount();
      open();
      shell->frameEnded();
      settle();
      EXPECT_EQ(toasts.size(), 1u);
    }

    // The next start.
    shell->unmount();
    shell.reset();
    container.reset();
    settle();
  }
}

// Uploads wait while the storage choice is unknown: the user must hear of it, once a start, with the way
// to the page where they choose. A choice known, or found on the backend, needs no word.
TEST_F(DashboardShellTest, AnUnknownStorageChoiceIsToldOnceAStartWithAToastThatOpensTheDataPage) {
  struct Case {
    const char* name;
    bool lost;
    std::optional<std::string> backendRow;
    bool told;
  };
  const Case cases[] = {
      {"the choice is known", false, std::nullopt, false},
      {"the choice is lost and held nowhere", true, std::nullopt, true},
      {"the choice is lost but the backend holds it", true, "offline_only", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    signUp("start" + std::to_string(++n) + "@example.com");
    if (c.backendRow) {
      SupabaseService account(AppRepository::backendClient());
      runUntilComplete(account.upsertUserPreferences({{"data_storage_preference", *c.backendRow}}));
    }
    if (c.lost) {
      const std::int64_t lostAt = clock.nowMicros() / 1000;
      preferences->setInt(DataPreferences::kStoragePreferenceLostKey, lostAt);
      DataPreferences::setLostAt(lostAt);
    }
    openToTheFirstFrame();
    ASSERT_EQ(toasts.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(toasts[0].message, "Your storage choice was lost: nothing is uploaded until you choose one.");
      EXPECT_EQ(toasts[0].actionLabel, "Choose");
      ASSERT_TRUE(toasts[0].onAction);
      toasts[0].onAction();
      EXPECT_EQ(shell->selectedIndex(), DashboardShell::kSettings);
      EXPECT_EQ(section(), SettingsSection::data);
      // The shell a later sign-in makes in the same run says nothing again.
      shell->unmount();
      open();
      runUntilComplete(shell->remindOfUnknownStorageChoice());
      EXPECT_EQ(toasts.size(), 1u);
    }

    // The next start.
    shell->unmount();
    shell.reset();
    container.reset();
    settle();
    preferences->remove(DataPreferences::kStoragePreferenceLostKey);
    DataPreferences::setLostAt(std::nullopt);
  }
}

TEST_F(DashboardShellTest, SignOutWithoutAUserStillClosesTheDialogAndSignsOut) {
  open();
  runUntilComplete(shell->signOut());
  EXPECT_EQ(events, (std::vector<std::string>{"dialog open", "dialog closed"}));
  EXPECT_FALSE(logs.has("Error during logout sync"));
}

}  // namespace
}  // namespace tovra
