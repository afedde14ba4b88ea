// The authentication listener against the development backend: what a start without a session, a
// sign-out, a new sign-up and a later sign-in do to tracking, the upload queue and the screens.
#include "app/providers/auth_listener.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/tracking_service.h"
#include "tests/providers/provider_graph_fixture.h"

namespace tovra {
namespace {

using std::chrono::seconds;
using testing::settle;

class AuthListenerTest : public testing::ProviderGraphTest {
 protected:
  // Registers the listener as the root view does, and lets the first event arrive.
  void listen() {
    listener = AuthListener::create(graph());
    subscription = listener->listen();
    settle();
  }

  bool tracking() { return graph().read(trackingStateProvider); }
  bool sampling() { return graph().read(trackingServiceProvider)->isSampling(); }
  void startTracking() { runUntilComplete(graph().read(trackingStateProvider.notifier()).toggleTracking()); }

  std::set<std::string> queuedBodies() {
    std::set<std::string> bodies;
    for (const auto& job : jobs()) bodies.insert(job.body);
    return bodies;
  }

  std::shared_ptr<AuthListener> listener;
  ProviderSubscription subscription;
};

TEST_F(AuthListenerTest, AStartWithoutASessionStopsTrackingAndEmptiesTheQueueButReportsNoLogout) {
  configure();
  seedJob("POST", "/rest/v1/tasks", R"({"id":"t1","user_id":"someone"})");

  listen();

  EXPECT_TRUE(jobs().empty());
  EXPECT_TRUE(logs.has("[Main] Offline queue cleared and repository re-configured on logout."));
  EXPECT_FALSE(tracking());
  EXPECT_FALSE(sampling());
  EXPECT_TRUE(analytics.events.empty());
}

TEST_F(AuthListenerTest, SignOutStopsTrackingAndEmptiesTheQueue) {
  configure();
  const std::string ann = signUp();
  listen();
  startTracking();
  ASSERT_TRUE(tracking());
  ASSERT_TRUE(sampling());
  seedJob("POST", "/rest/v1/tasks", R"({"id":"t1","user_id":")" + ann + R"("})");
  ASSERT_FALSE(jobs().empty());

  runUntilComplete(AppRepository::backendClient().auth().signOut());
  settle();

  EXPECT_FALSE(tracking());
  EXPECT_FALSE(sampling());
  EXPECT_TRUE(jobs().empty());
  EXPECT_EQ(analytics.events, (std::vector<std::string>{"logout", "abandon"}));
}

TEST_F(AuthListenerTest, ANewSignUpEmptiesTheQueueAndALaterSignInDropsOnlyOtherUsersUploads) {
  configure();
  listen();
  seedJob("POST", "/rest/v1/tasks", R"({"id":"t0","user_id":"before-sign-up"})");

  const std::string ann = signUp();  // created and signed in at the same moment
  settle();

  EXPECT_TRUE(jobs().empty());
  EXPECT_TRUE(logs.has("[Main] Offline queue cleared and repository re-configured on signup."));
  EXPECT_TRUE(analytics.has("sign_up email"));

  runUntilComplete(AppRepository::backendClient().auth().signOut());
  settle();
  age(seconds(60));
  seedJob("POST", "/rest/v1/tasks", R"({"id":"t1","user_id":")" + ann + R"("})");
  seedJob("POST", "/rest/v1/tasks", R"({"id":"t2","user_id":"bob"})");
  const int refreshes = graph().read(dashboardRefreshProvider);
  backend.clearRequests();

  runUntilComplete(AppRepository::backendClient().auth().signInWithPassword("ann@example.com", "Secret-123"));
  settle();

  EXPECT_EQ(queuedBodies(), std::set<std::string>{R"({"id":"t1","user_id":")" + ann + R"("})"});
  EXPECT_EQ(graph().read(dashboardRefreshProvider), refreshes + 1);
  EXPECT_TRUE(analytics.has("login email"));
  auto preferences = backend.requestsTo("POST", "/rest/v1/user_preferences");
  ASSERT_EQ(preferences.size(), 1u);
  EXPECT_NE(preferences[0].body.find(R"("timezone":"Europe/Berlin")"), std::string::npos) << preferences[0].body;
}

}  // namespace
}  // namespace tovra
