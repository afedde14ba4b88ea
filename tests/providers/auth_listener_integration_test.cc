// The authentication listener against the development backend: what a start without a session, a
// sign-out, a new sign-up and a later sign-in do to tracking, the upload queue and the screens.
#include "app/providers/auth_listener.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/models/record_adapter.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/tracking/tracking_service.h"
#include "tests/providers/provider_graph_fixture.h"

namespace tovra {
namespace {

using std::chrono::seconds;
using testing::sampleRecord;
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

  static std::string feedbackTable() {
    return std::string(models::adapterDescription(models::RecordType::FeedbackEntry).backendTable);
  }
  // Upserts a feedback entry of `userId`, which the scripted backend keeps queued.
  models::FeedbackEntry queueFeedback(const std::string& userId) {
    models::FeedbackEntry feedback = runUntilComplete(repository().upsert(testing::sampleRecord<models::FeedbackEntry>(userId)));
    EXPECT_FALSE(jobs().empty());
    return feedback;
  }
  void signOut() {
    runUntilComplete(AppRepository::backendClient().auth().signOut());
    settle();
  }
  // Signs an existing account in (a minute after the last step, so it is no new sign-up) and lets the
  // queue run for a while.
  void signIn(const std::string& email) {
    age(seconds(60));
    runUntilComplete(AppRepository::backendClient().auth().signInWithPassword(email, testing::kPassword));
    settle();
    for (int tick = 0; tick < 12; ++tick) {
      clock.advance(seconds(5));
      settle();
    }
  }
  std::set<std::string> rowIds(const std::string& table) {
    std::set<std::string> ids;
    for (const auto& row : backend.tableRows(table)) ids.insert(row.value("id", ""));
    return ids;
  }

  std::shared_ptr<AuthListener> listener;
  ProviderSubscription subscription;
};

TEST_F(AuthListenerTest, AStartWithoutASessionStopsTrackingAndKeepsTheQueueUnsentButReportsNoLogout) {
  configure();
  seedJob("POST", "/rest/v1/tasks", R"({"id":"t1","user_id":"someone"})");

  listen();
  clock.advance(seconds(60));  // the queue's ticks
  settle();

  EXPECT_EQ(queuedBodies(), std::set<std::string>{R"({"id":"t1","user_id":"someone"})"});
  EXPECT_TRUE(backend.requestsTo("POST", "/rest/v1/").empty());
  EXPECT_TRUE(logs.has("[Main] Repository re-configured on logout; queued uploads kept."));
  EXPECT_FALSE(tracking());
  EXPECT_FALSE(sampling());
  EXPECT_TRUE(analytics.events.empty());
}

// A sign-out used to empty the queue, so what an offline sign-out left unsent (feedback included) was lost.
TEST_F(AuthListenerTest, WhatAnOfflineSignOutLeftUnsentIsDeliveredWhenTheSameUserSignsInAgain) {
  configure();
  const std::string ann = signUp();
  listen();
  startTracking();
  ASSERT_TRUE(sampling());
  backend.script({"POST", "/rest/v1/", 503, R"({"message":"offline"})", -1});
  const models::FeedbackEntry feedback = queueFeedback(ann);

  signOut();

  EXPECT_FALSE(tracking());
  EXPECT_FALSE(sampling());
  EXPECT_EQ(analytics.events, (std::vector<std::string>{"logout", "abandon"}));
  // Back online, but signed out: the job waits for its user.
  backend.clearScripts();
  backend.clearRequests();
  clock.advance(seconds(120));
  settle();
  EXPECT_TRUE(backend.requestsTo("POST", "/rest/v1/").empty());
  ASSERT_FALSE(jobs().empty());

  signIn("ann@example.com");

  EXPECT_TRUE(jobs().empty());
  EXPECT_EQ(rowIds(feedbackTable()), std::set<std::string>{*feedback.id});
}

TEST_F(AuthListenerTest, AnotherUserSigningInNeverSendsTheUploadsOfTheUserWhoSignedOut) {
  configure();
  signUp("bob@example.com");
  runUntilComplete(AppRepository::backendClient().auth().signOut());
  const std::string ann = signUp();
  listen();
  backend.script({"POST", "/rest/v1/", 503, R"({"message":"offline"})", -1});
  queueFeedback(ann);
  // Nothing in this upload names its user: only the queue knows whose it is.
  runUntilComplete(repository().upsert(sampleRecord<models::CategorizationRequest>(ann)));
  signOut();
  ASSERT_EQ(jobs().size(), 2u);
  backend.clearScripts();
  backend.clearRequests();

  signIn("bob@example.com");

  EXPECT_TRUE(jobs().empty());
  EXPECT_TRUE(backend.requestsTo("POST", "/rest/v1/" + feedbackTable()).empty());
  EXPECT_TRUE(backend.requestsTo("POST", "/rest/v1/categorization_requests").empty());
  EXPECT_TRUE(rowIds(feedbackTable()).empty());
  EXPECT_TRUE(rowIds("categorization_requests").empty());
}

TEST_F(AuthListenerTest, ANewSignUpEmptiesTheQueueAndALaterSignInDropsOnlyOtherUsersUploads) {
  configure();
  listen();
  seedJob("POST", "/rest/v1/tasks", R"({"id":"t0","user_id":"before-sign-up"})");
  seedSetAsideJob("before-sign-up", "/rest/v1/tasks", R"({"id":"s0"})");

  const std::string ann = signUp();  // created and signed in at the same moment
  settle();

  EXPECT_TRUE(jobs().empty());
  EXPECT_TRUE(setAsideBodies().empty());
  EXPECT_TRUE(logs.has("[Main] Offline queue cleared and repository re-configured on signup."));
  EXPECT_TRUE(analytics.has("sign_up email"));

  runUntilComplete(AppRepository::backendClient().auth().signOut());
  settle();
  age(seconds(60));
  seedJob("POST", "/rest/v1/tasks", R"({"id":"t1","user_id":")" + ann + R"("})");
  seedJob("POST", "/rest/v1/tasks", R"({"id":"t2","user_id":"bob"})");
  // What the queue set aside goes the same way: nothing of another account stays under this session.
  seedSetAsideJob(ann, "/rest/v1/tasks", R"({"id":"s1"})");
  seedSetAsideJob("bob", "/rest/v1/tasks", R"({"id":"s2"})");
  const int refreshes = graph().read(dashboardRefreshProvider);
  backend.clearRequests();

  runUntilComplete(AppRepository::backendClient().auth().signInWithPassword("ann@example.com", "Secret-123"));
  settle();

  EXPECT_EQ(queuedBodies(), std::set<std::string>{R"({"id":"t1","user_id":")" + ann + R"("})"});
  EXPECT_EQ(setAsideBodies(), std::vector<std::string>{R"({"id":"s1"})"});
  EXPECT_EQ(graph().read(dashboardRefreshProvider), refreshes + 1);
  EXPECT_TRUE(analytics.has("login email"));
  auto preferences = backend.requestsTo("POST", "/rest/v1/user_preferences");
  ASSERT_EQ(preferences.size(), 1u);
  EXPECT_NE(preferences[0].body.find(R"("timezone":"Europe/Berlin")"), std::string::npos) << preferences[0].body;
}

}  // namespace
}  // namespace tovra
