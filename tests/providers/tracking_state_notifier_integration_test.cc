// The tracking switch of the graph over a real tracking service: it starts only for a signed-in user,
// makes today's figures read again when it flips, and the service goes with the graph.
#include "app/providers/tracking_state_notifier.h"

#include <gtest/gtest.h>

#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/data_providers.h"
#include "app/services/tracking/tracking_service.h"
#include "tests/providers/provider_graph_fixture.h"
#include "tests/support/database_gate.h"

namespace tovra {
namespace {

using testing::settle;

class TrackingStateTest : public testing::ProviderGraphTest {
 protected:
  TrackingStateTest() { configure(); }

  // Counts the times today's sessions start reading again.
  void watchTodaysSessions() {
    subscription = graph().listen(todaySessionsProvider, [this](const auto&, const AsyncValue<std::vector<models::AppSession>>& next) {
      if (next.isLoading()) ++rereads;
    });
    settle();
  }
  TrackingStateNotifier& tracking() { return graph().read(trackingStateProvider.notifier()); }
  bool state() { return graph().read(trackingStateProvider); }
  bool sampling() { return graph().read(trackingServiceProvider)->isSampling(); }

  int rereads = 0;
  ProviderSubscription subscription;
};

TEST_F(TrackingStateTest, WithoutASignedInUserTrackingStaysOffAndNothingIsReadAgain) {
  watchTodaysSessions();
  runUntilComplete(tracking().toggleTracking());
  EXPECT_FALSE(state());
  EXPECT_FALSE(sampling());
  EXPECT_EQ(rereads, 0);
  EXPECT_TRUE(logs.has("[Providers] Cannot start tracking because no user is logged in."));
}

TEST_F(TrackingStateTest, TogglingStartsAndStopsTheServiceAndRereadsTodaysFigures) {
  signUp();
  watchTodaysSessions();
  const int refreshCounter = graph().read(dashboardRefreshProvider);

  runUntilComplete(tracking().toggleTracking());
  settle();
  EXPECT_TRUE(state());
  EXPECT_TRUE(sampling());
  EXPECT_GE(runner.samples, 1);
  EXPECT_EQ(rereads, 1);

  runUntilComplete(tracking().toggleTracking());
  settle();
  EXPECT_FALSE(state());
  EXPECT_FALSE(sampling());
  EXPECT_EQ(rereads, 2);
  EXPECT_EQ(graph().read(dashboardRefreshProvider), refreshCounter);

  runUntilComplete(tracking().stopTracking());  // already off: nothing changes, nothing is read again
  settle();
  EXPECT_FALSE(state());
  EXPECT_EQ(rereads, 2);
}

TEST_F(TrackingStateTest, ARuleChangeTheServiceReportsRefreshesTheScreens) {
  signUp();
  auto service = graph().read(trackingServiceProvider);
  const int before = graph().read(dashboardRefreshProvider);
  runUntilComplete(service->refreshRules());
  EXPECT_EQ(graph().read(dashboardRefreshProvider), before + 1);
}

TEST_F(TrackingStateTest, TheServiceIsDisposedWithTheGraph) {
  signUp();
  runUntilComplete(tracking().toggleTracking());
  auto service = graph().read(trackingServiceProvider);
  ASSERT_TRUE(service->isSampling());
  container.reset();
  EXPECT_FALSE(service->isSampling());
}

TEST_F(TrackingStateTest, OverlappingSwitchesLeaveTheStateAsTheServiceEndsUp) {
  // "toggle" and "stop" as the dashboard and the tray issue them, none waiting for the one before.
  enum Call { kToggle, kStop };
  struct Case {
    const char* name;
    bool onBefore;
    std::vector<Call> calls;
    bool on;  // afterwards
  };
  const Case cases[] = {
      {"toggle on, stop, toggle on", false, {kToggle, kStop, kToggle}, true},
      {"stop, toggle on, stop", false, {kStop, kToggle, kStop}, false},
      {"toggle on, stop", false, {kToggle, kStop}, false},
      {"toggle on twice", false, {kToggle, kToggle}, true},
      {"while on: stop, toggle, stop", true, {kStop, kToggle, kStop}, false},
  };
  signUp();
  auto service = graph().read(trackingServiceProvider);
  for (const Case& c : cases) {
    if (c.onBefore) runUntilComplete(tracking().toggleTracking());
    ASSERT_EQ(state(), c.onBefore) << c.name;
    ASSERT_EQ(sampling(), c.onBefore) << c.name;
    {
      // Engine builds and session writes wait on the database: every call is made before any finishes.
      testing::DatabaseGate gate(repository().localDatabase().database());
      std::shared_ptr<TrackingStateNotifier> notifier = tracking().shared_from_this();
      for (Call call : c.calls) spawn(call == kToggle ? notifier->toggleTracking() : notifier->stopTracking(), "test");
    }
    settle();
    EXPECT_EQ(sampling(), c.on) << c.name;
    EXPECT_EQ(state(), c.on) << c.name << ": the switch shows what the service does";
    runUntilComplete(tracking().stopTracking());
  }
}

}  // namespace
}  // namespace tovra
