// The analytics service against a recording client and a virtual clock: the consent order, the screen
// flow, the funnels, the cuts of every text and the daily summary's rounding.
#include "app/services/analytics/analytics_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "tests/support/recording_analytics_client.h"

namespace tovra {
namespace {

using Calls = std::vector<std::string>;

class AnalyticsServiceTest : public ::testing::Test {
 protected:
  void advanceMillis(std::int64_t ms) { clock.setNowMicros(clock.nowMicros() + ms * 1000); }

  VirtualScheduler clock;
  ScopedScheduler scoped{clock};
  testing::RecordingAnalyticsClient client;
  AnalyticsService service{client};
};

TEST_F(AnalyticsServiceTest, ConsentIsAnnouncedWhileItHoldsAndNothingLeavesWithoutIt) {
  service.restoreEnabled(false);
  service.trackLogout();     // off: dropped
  service.setEnabled(false);  // unchanged: nothing
  service.setEnabled(true);
  service.trackLogout();
  service.setEnabled(false);
  service.trackLogout();  // off again: dropped
  runUntilComplete(service.setUserProperty("app_language", "de"));
  service.trackDailySummary(1, 60, 120, 0, 50);

  EXPECT_EQ(client.calls, (Calls{"collection off", "collection on", "analytics_consent granted=true", "logout",
                                 "analytics_consent granted=false", "collection off"}));
}

TEST_F(AnalyticsServiceTest, ScreensCarryThePreviousScreenItsWholeSecondsAndTheFlow) {
  service.trackScreen("AuthScreen");
  service.trackScreen("AuthScreen");  // the same again: no event
  advanceMillis(2999);               // truncated, not rounded
  service.trackScreen("DashboardScreen");

  EXPECT_EQ(client.calls,
            (Calls{"screen_view_cust screen_name=AuthScreen previous_screen=none time_on_previous_screen_sec=#0 "
                   "screen_sequence=#1 screen_flow=AuthScreen",
                   "screen_view_cust screen_name=DashboardScreen previous_screen=AuthScreen "
                   "time_on_previous_screen_sec=#2 screen_sequence=#2 screen_flow=AuthScreen>DashboardScreen"}));
}

// The "screen_flow" of the last screen shown.
std::string lastFlow(const testing::RecordingAnalyticsClient& client) {
  const std::string last = client.events("screen_view_cust").back();
  return last.substr(last.find("screen_flow=") + std::string("screen_flow=").size());
}

TEST_F(AnalyticsServiceTest, TheFlowKeepsTheLastFiveScreensAndDropsTheOldestToFitOneHundredCharacters) {
  struct Case {
    const char* what;
    std::vector<std::string> screens;
    std::string flow;
    std::string sequence;
  };
  const std::string a30(30, 'a'), b30(30, 'b'), c30(30, 'c'), d30(30, 'd'), e30(30, 'e');
  auto thirtyTimes = [](const std::string& character) {
    std::string out;
    for (int i = 0; i < 30; ++i) out += character;
    return out;
  };
  const std::string ae30 = thirtyTimes("ä"), oe30 = thirtyTimes("ö"), ue30 = thirtyTimes("ü");
  const Case cases[] = {
      {"six screens: the first gives way", {"S1", "S2", "S3", "S4", "S5", "S6"}, "S2>S3>S4>S5>S6", "#6"},
      {"five of 30 characters: the last three fit (92)", {a30, b30, c30, d30, e30}, c30 + ">" + d30 + ">" + e30, "#5"},
      {"one of 150 characters: cut to 100", {std::string(150, 'x')}, std::string(100, 'x'), "#1"},
      {"three of 30 two-byte characters: counted in characters, all fit (92)", {ae30, oe30, ue30},
       ae30 + ">" + oe30 + ">" + ue30, "#3"},
  };
  for (const Case& c : cases) {
    testing::RecordingAnalyticsClient fresh;
    AnalyticsService screens(fresh);
    for (const auto& name : c.screens) screens.trackScreen(name);
    EXPECT_EQ(lastFlow(fresh), c.flow) << c.what;
    EXPECT_NE(fresh.events("screen_view_cust").back().find("screen_sequence=" + c.sequence + " "), std::string::npos)
        << c.what;
  }
}

TEST_F(AnalyticsServiceTest, FunnelsStartOnTheirFirstStepAndOnlyRunningOnesComplete) {
  service.completeFunnel("auth", {{"method", std::string("email")}});  // not running: nothing
  service.abandonFunnel();                                              // onboarding not running: nothing
  service.trackFunnelStep("onboarding", "language");                    // starts it first
  advanceMillis(4500);
  service.trackFunnelStep("onboarding", "welcome_role");
  service.startFunnel("auth");
  service.abandonFunnel();  // onboarding only: auth keeps running
  EXPECT_FALSE(service.isFunnelActive("onboarding"));
  EXPECT_TRUE(service.isFunnelActive("auth"));
  advanceMillis(1000);
  service.completeFunnel("auth", {{"method", std::string("google")}});
  service.completeFunnel("auth", {});  // completed already: nothing

  EXPECT_EQ(client.calls,
            (Calls{"funnel_start funnel_name=onboarding",
                   "funnel_step funnel_name=onboarding step_name=language step_index=#1 elapsed_sec=#0",
                   "funnel_step funnel_name=onboarding step_name=welcome_role step_index=#2 elapsed_sec=#4",
                   "funnel_start funnel_name=auth",
                   "funnel_abandon funnel_name=onboarding last_step_name=welcome_role steps_count=#2 elapsed_sec=#4 "
                   "reason=signed_out",
                   "funnel_complete funnel_name=auth steps_count=#0 elapsed_sec=#1 method=google"}));
}

TEST_F(AnalyticsServiceTest, TextsAreCutToOneHundredAndUserPropertiesToTwentyFourAndThirtySix) {
  service.trackLogin(std::string(101, 'm'));
  runUntilComplete(service.setUserProperty(std::string(30, 'k'), std::string(40, 'v')));
  // Characters, not bytes: a cut never splits one.
  runUntilComplete(service.setUserProperty("user_role", std::string(35, 'r') + "éé"));
  runUntilComplete(service.setUserProperty("app_language", std::nullopt));

  EXPECT_EQ(client.calls, (Calls{"login method=" + std::string(100, 'm'),
                                 "$set " + std::string(24, 'k') + "=" + std::string(36, 'v'),
                                 "$set user_role=" + std::string(35, 'r') + "é"}));
}

TEST_F(AnalyticsServiceTest, UserContextSetsEachGivenPropertyBeforeItsEvent) {
  runUntilComplete(service.setUserContext(std::nullopt, std::nullopt, std::nullopt));  // none given: nothing
  runUntilComplete(service.setUserContext("de", std::nullopt, "developer"));

  EXPECT_EQ(client.calls, (Calls{"$set app_language=de", "$set user_role=developer",
                                 "user_context app_language=de user_role=developer"}));
}

TEST_F(AnalyticsServiceTest, TheDailySummaryTruncatesMinutesAndRoundsTheScoreHalfAway) {
  service.trackDailySummary(7, 3599, 7261, 33, 72.5);
  service.trackDailySummary(0, 59, 60, 0, 49.49);

  EXPECT_EQ(client.calls, (Calls{"daily_summary tracked_minutes=#121 focus_minutes=#59 focus_score=#73 "
                                 "context_switches=#7 uncategorized_pct=#33",
                                 "daily_summary tracked_minutes=#1 focus_minutes=#0 focus_score=#49 "
                                 "context_switches=#0 uncategorized_pct=#0"}));
}

TEST_F(AnalyticsServiceTest, FlagsTravelAsTextsAndTheFeatureNameLeads) {
  service.trackAppStarted(true, false);
  service.trackFeatureUse("tracking_toggle", {{"enabled", std::string("false")}});

  EXPECT_EQ(client.calls, (Calls{"app_started signed_in=false launch_at_login=true",
                                 "feature_used feature_name=tracking_toggle enabled=false"}));
}

}  // namespace
}  // namespace tovra
