// The analytics seams, once connected, reach the analytics service and its client: screens, features,
// funnels and user context from the screens; consent, client start and flush from start-up and quit.
#include "app/providers/analytics/analytics_wiring.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/platform/analytics/posthog_analytics_client.h"
#include "app/providers/analytics/app_analytics.h"
#include "app/providers/analytics/screen_analytics.h"
#include "app/services/analytics/analytics_service.h"
#include "tests/support/recording_analytics_client.h"
#include "tests/support/stand_in_server.h"

namespace tovra {
namespace {

using Calls = std::vector<std::string>;

class AnalyticsWiringTest : public ::testing::Test {
 protected:
  VirtualScheduler clock;
  ScopedScheduler scoped{clock};
  testing::RecordingAnalyticsClient recording;
  std::shared_ptr<AnalyticsService> service = std::make_shared<AnalyticsService>(recording);
  std::shared_ptr<PostHogAnalyticsClient> client = std::make_shared<PostHogAnalyticsClient>();
  AnalyticsSeams seams = connectAnalytics(service, client);
};

TEST_F(AnalyticsWiringTest, TheScreensAndTheAuthListenerReachTheService) {
  const ScreenAnalytics& screens = seams.screens;
  const AppAnalytics& app = seams.app;
  screens.trackScreen("AuthScreen");
  screens.startFunnel("auth");
  screens.trackFunnelStep("auth", "google_signin_selected");
  app.trackLogin("google");
  app.completeFunnel("auth", {{"method", "google"}});
  runUntilComplete(app.setUserContext(std::string("de"), std::string("linux")));
  screens.trackFeatureUse("tracking_toggle", {{"enabled", "true"}});
  ScreenAnalytics::UserContext role;
  role.role = "developer";
  runUntilComplete(screens.setUserContext(role));
  app.trackLogout();
  app.abandonFunnel();  // no onboarding running: nothing

  EXPECT_EQ(recording.calls,
            (Calls{"screen_view_cust screen_name=AuthScreen previous_screen=none time_on_previous_screen_sec=#0 "
                   "screen_sequence=#1 screen_flow=AuthScreen",
                   "funnel_start funnel_name=auth",
                   "funnel_step funnel_name=auth step_name=google_signin_selected step_index=#1 elapsed_sec=#0",
                   "login method=google",
                   "funnel_complete funnel_name=auth steps_count=#1 elapsed_sec=#0 method=google",
                   "$set app_language=de", "$set platform_os=linux",
                   "user_context app_language=de platform_os=linux",
                   "feature_used feature_name=tracking_toggle enabled=true",
                   "$set user_role=developer", "user_context user_role=developer",
                   "logout"}));
}

TEST_F(AnalyticsWiringTest, StartUpHandsTheRestoredConsentToTheClientAndTheQuitFlushesIt) {
  testing::StandInServer server;
  server.on("POST", "/batch/", [](const LoopbackRequest&) { return LoopbackResponse::json(200, "{}"); });
  const AppAnalytics& app = seams.app;
  app.restoreEnabled(true);
  runUntilComplete(app.startClient("phc_key", server.baseUrl(), "6f1c2a4e-1111-4222-8333-444455556666"));
  ASSERT_TRUE(client->isSetUp());
  client->sendEvent("app_started", {});
  runUntilComplete(app.flush());
  EXPECT_EQ(server.requests().size(), 1u);

  auto withdrawn = std::make_shared<PostHogAnalyticsClient>();
  const AppAnalytics again = connectAnalytics(service, withdrawn).app;
  again.restoreEnabled(false);
  runUntilComplete(again.startClient("phc_key", server.baseUrl(), "6f1c2a4e-1111-4222-8333-444455556666"));
  withdrawn->sendEvent("app_started", {});  // started opted out: dropped
  runUntilComplete(again.flush());
  EXPECT_EQ(withdrawn->queuedCount(), 0u);
  EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace tovra
