// The notifiers that mirror a user choice in the preferences store: each reads its key once, at
// construction (a missing key gives its default), assigns its state first and writes the key after.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/config/app_config.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/log/app_logger.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/platform/state/provider_container.h"
#include "app/providers/analytics/analytics_consent_notifier.h"
#include "app/providers/analytics/analytics_providers.h"
#include "app/providers/calendar/calendar_layout_notifier.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/mcp_server_enabled_notifier.h"
#include "app/providers/onboarding_completed_notifier.h"
#include "app/providers/section_tour_notifier.h"
#include "app/providers/service_providers.h"
#include "app/providers/startup_at_login_notifier.h"
#include "app/providers/tour_completed_notifier.h"
#include "app/services/auth/supabase_service.h"
#include "app/services/settings/startup_service.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

class PreferenceNotifiersTest : public ::testing::Test {
 protected:
  ~PreferenceNotifiersTest() override {
    AppConfig::replaceForTesting(AppConfig::builtIn());
  }

  // A container over the store; the backend account is not needed to read these states.
  std::unique_ptr<ProviderContainer> graph() {
    return std::make_unique<ProviderContainer>(std::vector<Override>{
        sharedPreferencesProvider.overrideWithValue(store.get()),
        supabaseServiceProvider.overrideWithValue(std::shared_ptr<SupabaseService>()),
        appAnalyticsProvider.overrideWithValue(appAnalytics)});
  }

  testing::TempDir dir;
  std::unique_ptr<PreferencesStore> store = PreferencesStore::open(dir / "preferences.json");
  AppAnalytics appAnalytics;  // handed to each graph
};

TEST_F(PreferenceNotifiersTest, ReadTheirKeyOnceWithItsDefault) {
  using Read = std::function<bool(ProviderContainer&)>;
  struct Case {
    const char* key;
    bool byDefault;
    Read read;
  };
  const Case cases[] = {
      {"has_completed_onboarding", false, [](ProviderContainer& c) { return c.read(onboardingCompletedProvider); }},
      {"has_completed_tour", false, [](ProviderContainer& c) { return c.read(tourCompletedProvider); }},
      {"has_completed_tour_preferences", false, [](ProviderContainer& c) { return c.read(preferencesTourCompletedProvider); }},
      {"has_completed_tour_integrations", false, [](ProviderContainer& c) { return c.read(integrationsTourCompletedProvider); }},
      {"has_completed_tour_calendar", false, [](ProviderContainer& c) { return c.read(calendarTourCompletedProvider); }},
      {"has_completed_tour_categories", false, [](ProviderContainer& c) { return c.read(categoriesTourCompletedProvider); }},
      {"has_completed_tour_reports", false, [](ProviderContainer& c) { return c.read(reportsTourCompletedProvider); }},
      {"mcp_server_enabled", true, [](ProviderContainer& c) { return c.read(mcpServerEnabledProvider); }},
      {"analytics_enabled", true, [](ProviderContainer& c) { return c.read(analyticsConsentProvider); }},
  };
  for (const auto& c : cases) {
    store->clear();
    EXPECT_EQ(c.read(*graph()), c.byDefault) << c.key << " missing";
    store->setBool(c.key, !c.byDefault);
    auto container = graph();
    EXPECT_EQ(c.read(*container), !c.byDefault) << c.key << " stored";
    store->setBool(c.key, c.byDefault);  // a change by another path is not noticed
    EXPECT_EQ(c.read(*container), !c.byDefault) << c.key << " read once";
  }
}

TEST_F(PreferenceNotifiersTest, TheAgentServerDefaultComesFromTheConfiguration) {
  AppConfig config = AppConfig::builtIn();
  config.mcpServerEnabledByDefault = false;
  AppConfig::replaceForTesting(config);
  EXPECT_FALSE(graph()->read(mcpServerEnabledProvider));
}

TEST_F(PreferenceNotifiersTest, ASectionTourResetRemovesItsKey) {
  {
    auto container = graph();
    auto& tour = container->read(reportsTourCompletedProvider.notifier());
    runUntilComplete(tour.completeTour());
    EXPECT_TRUE(container->read(reportsTourCompletedProvider));
    EXPECT_EQ(store->getBool("has_completed_tour_reports"), true);
    runUntilComplete(tour.resetTour());
    EXPECT_FALSE(container->read(reportsTourCompletedProvider));
    EXPECT_FALSE(store->containsKey("has_completed_tour_reports"));
  }
  EXPECT_FALSE(graph()->read(reportsTourCompletedProvider));
}

TEST_F(PreferenceNotifiersTest, SettingTheCurrentValueWritesAndCallsNothing) {
  std::vector<bool> consent;
  appAnalytics.onRestoreEnabled = [&](bool on) { consent.push_back(on); };
  appAnalytics.onSetEnabled = [&](bool on) { consent.push_back(on); };
  auto container = graph();

  runUntilComplete(container->read(mcpServerEnabledProvider.notifier()).setEnabled(true));
  runUntilComplete(container->read(analyticsConsentProvider.notifier()).setConsent(true));
  EXPECT_FALSE(store->containsKey("mcp_server_enabled"));
  EXPECT_FALSE(store->containsKey("analytics_enabled"));
  EXPECT_EQ(consent, std::vector<bool>{true});  // restored at construction, nothing since

  runUntilComplete(container->read(mcpServerEnabledProvider.notifier()).setEnabled(false));
  runUntilComplete(container->read(analyticsConsentProvider.notifier()).setConsent(false));
  EXPECT_EQ(store->getBool("mcp_server_enabled"), false);
  EXPECT_EQ(store->getBool("analytics_enabled"), false);
  EXPECT_FALSE(container->read(analyticsConsentProvider));
  EXPECT_EQ(consent, (std::vector<bool>{true, false}));
}

TEST_F(PreferenceNotifiersTest, CalendarPanelWidthsAreClampedOnLoadAndBeforeStoring) {
  store->setDouble("calendar_left_panel_width", 600);
  store->setDouble("calendar_right_panel_width", 100);
  auto container = graph();
  EXPECT_EQ(container->read(calendarLayoutProvider), (CalendarLayoutState{480, 240}));

  auto& layout = container->read(calendarLayoutProvider.notifier());
  runUntilComplete(layout.setRightWidth(200));  // clamps to 240: the state it has, so nothing is stored
  EXPECT_EQ(store->getDouble("calendar_right_panel_width"), 100);
  runUntilComplete(layout.setRightWidth(300));
  runUntilComplete(layout.setLeftWidth(100));
  EXPECT_EQ(container->read(calendarLayoutProvider), (CalendarLayoutState{220, 300}));
  EXPECT_EQ(store->getDouble("calendar_left_panel_width"), 220);
  EXPECT_EQ(store->getDouble("calendar_right_panel_width"), 300);

  store->clear();
  EXPECT_EQ(graph()->read(calendarLayoutProvider), (CalendarLayoutState{280, 300}));
}

TEST_F(PreferenceNotifiersTest, EachRefreshNotifiesTheWatchers) {
  auto container = graph();
  std::vector<int> heard;
  auto subscription = container->listen(dashboardRefreshProvider, [&](int, int next) { heard.push_back(next); });
  auto& refresh = container->read(dashboardRefreshProvider.notifier());
  refresh.triggerRefresh();
  refresh.triggerRefresh();
  refresh.triggerRefresh();
  EXPECT_EQ(heard, (std::vector<int>{1, 2, 3}));
}

// The desktop's start-at-login switch, played by the test.
struct FakeLaunchAtLogin final : LaunchAtLogin {
  bool enabled = false;
  bool fails = false;
  void setup(std::string, std::filesystem::path) override {}
  bool isEnabled() override {
    if (fails) throw LaunchAtLoginError("FAILED", "no autostart directory");
    return enabled;
  }
  void enable() override {
    if (fails) throw LaunchAtLoginError("FAILED", "no autostart directory");
    enabled = true;
  }
  void disable() override {
    if (fails) throw LaunchAtLoginError("FAILED", "no autostart directory");
    enabled = false;
  }
};

class StartupAtLoginTest : public PreferenceNotifiersTest {
 protected:
  std::unique_ptr<ProviderContainer> graphWithSystem() {
    auto service = std::make_shared<StartupService>(system, []() -> Task<PackageInfo> { co_return PackageInfo{"Tovra", "1.0.0", "/opt/tovra"}; });
    return std::make_unique<ProviderContainer>(std::vector<Override>{
        sharedPreferencesProvider.overrideWithValue(store.get()), startupServiceProvider.overrideWithValue(service)});
  }
  VirtualScheduler clock;
  ScopedScheduler scoped{clock};
  std::shared_ptr<FakeLaunchAtLogin> system = std::make_shared<FakeLaunchAtLogin>();
};

TEST_F(StartupAtLoginTest, TakesTheSystemsAnswerShortlyAfterConstruction) {
  system->enabled = true;  // switched on outside the app; the key is absent
  auto container = graphWithSystem();
  container->read(startupAtLoginProvider);
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(container->read(startupAtLoginProvider));
  EXPECT_EQ(store->getBool("start_at_login_enabled"), true);
}

TEST_F(StartupAtLoginTest, AFailingSystemChangesNothing) {
  std::vector<std::string> warnings;
  AppLogger::setConsoleSink([&](AppLogger::Level level, const std::string& line, const std::string*) {
    if (level == AppLogger::Level::warning) warnings.push_back(line);
  });
  system->fails = true;
  store->setBool("start_at_login_enabled", true);
  auto container = graphWithSystem();
  container->read(startupAtLoginProvider);
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(container->read(startupAtLoginProvider));
  EXPECT_EQ(warnings, std::vector<std::string>{"[StartupAtLoginNotifier] Failed to reconcile start-at-login state"});

  EXPECT_THROW(runUntilComplete(container->read(startupAtLoginProvider.notifier()).setEnabled(false)), LaunchAtLoginError);
  EXPECT_TRUE(container->read(startupAtLoginProvider));
  EXPECT_EQ(store->getBool("start_at_login_enabled"), true);
  AppLogger::setConsoleSink(nullptr);
}

TEST_F(PreferenceNotifiersTest, AGraphWithoutThePreferencesOverrideSaysSo) {
  ProviderContainer bare;
  try {
    bare.read(mcpServerEnabledProvider);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "sharedPreferencesProvider must be overridden in main");
  }
}

}  // namespace
}  // namespace tovra
