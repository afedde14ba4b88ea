// Our capture client against a stand-in capture server: what waits before set-up, the empty key, the
// consent switch, failed sends, and a burst larger than the queue.
#include "app/platform/analytics/posthog_analytics_client.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "app/core/async/delay.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/services/analytics/analytics_service.h"
#include "tests/support/log_capture.h"
#include "tests/support/stand_in_server.h"

namespace tovra {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kKey = "phc_test_key";
constexpr const char* kInstall = "6f1c2a4e-1111-4222-8333-444455556666";

// Lets `d` of virtual time pass, with every timer and reply on the way.
Task<void> pass(Duration d) { co_await delay(d); }

class CaptureClientTest : public ::testing::Test {
 protected:
  CaptureClientTest() {
    server.on("POST", "/batch/", [](const LoopbackRequest&) { return LoopbackResponse::json(200, R"({"status":1})"); });
  }

  void setUp(PostHogAnalyticsClient& client, bool consent = true) {
    runUntilComplete(client.initialize(kKey, server.baseUrl() + "/", consent, kInstall));
  }

  // Event names of every batch the server received, in order of arrival.
  std::vector<std::string> received() const {
    std::vector<std::string> names;
    for (const auto& request : server.requestsTo("POST", "/batch/")) {
      const Json body = Json::parse(request.body);
      for (const auto& event : body["batch"]) names.push_back(event["event"]);
    }
    return names;
  }

  VirtualScheduler clock;
  ScopedScheduler scoped{clock};
  testing::StandInServer server;
};

TEST_F(CaptureClientTest, CallsMadeBeforeSetUpLeaveAfterItInTheirOrder) {
  PostHogAnalyticsClient client;
  client.sendEvent("app_started", {{"signed_in", std::string("false")}});
  runUntilComplete(client.setUserProperty("app_language", "de"));
  client.sendEvent("screen_view_cust", {{"screen_name", std::string("AuthScreen")}, {"screen_sequence", std::int64_t{1}}});
  clock.advance(std::chrono::minutes(1));
  EXPECT_TRUE(server.requests().empty());

  setUp(client);
  clock.advance(PostHogAnalyticsClient::Options{}.flushDelay);
  ASSERT_TRUE(server.waitForRequests(1));

  const LoopbackRequest& request = server.requests()[0];
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  const Json body = Json::parse(request.body);
  EXPECT_EQ(body["api_key"], kKey);
  ASSERT_EQ(body["batch"].size(), 3u);
  EXPECT_EQ(received(), (std::vector<std::string>{"app_started", "$set", "screen_view_cust"}));
  const Json& screen = body["batch"][2];
  EXPECT_EQ(screen["distinct_id"], kInstall);
  EXPECT_EQ(screen["properties"]["screen_name"], "AuthScreen");
  EXPECT_EQ(screen["properties"]["screen_sequence"], 1);  // a number, not a text
  EXPECT_EQ(body["batch"][1]["properties"]["$set"], Json({{"app_language", "de"}}));
  EXPECT_EQ(client.queuedCount(), 0u);
}

TEST_F(CaptureClientTest, AFullBatchLeavesAtOnceAndAFewEventsWaitForTheFlushDelay) {
  PostHogAnalyticsClient client;
  setUp(client);
  const auto options = PostHogAnalyticsClient::Options{};
  for (std::size_t i = 0; i < options.batchSize + 2; ++i) client.sendEvent("e", {});

  runUntilComplete(pass(options.flushDelay - std::chrono::seconds(1)));
  EXPECT_EQ(received().size(), options.batchSize);  // the full batch; the two left over still wait
  runUntilComplete(pass(std::chrono::seconds(1)));
  EXPECT_EQ(received().size(), options.batchSize + 2);
}

TEST_F(CaptureClientTest, AnEmptyKeySendsNothingEverAndKeepsNothing) {
  PostHogAnalyticsClient client;
  client.sendEvent("app_started", {});
  runUntilComplete(client.initialize("", server.baseUrl(), true, kInstall));
  client.sendEvent("login", {});
  runUntilComplete(client.setUserProperty("app_language", "de"));
  runUntilComplete(client.flush());
  clock.advance(std::chrono::hours(1));

  EXPECT_TRUE(client.isDisabled());
  EXPECT_EQ(client.queuedCount(), 0u);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(CaptureClientTest, WithdrawnConsentEndsWithTheConsentEvent) {
  PostHogAnalyticsClient client;
  AnalyticsService analytics(client);
  setUp(client);
  analytics.trackScreen("SettingsScreen");
  analytics.setEnabled(false);
  analytics.trackScreen("DashboardScreen");
  client.sendEvent("sent_directly", {});  // opted out: the client itself drops it
  runUntilComplete(client.flush());
  runUntilComplete(pass(std::chrono::hours(1)));

  EXPECT_EQ(received(), (std::vector<std::string>{"screen_view_cust", "analytics_consent"}));
  analytics.setEnabled(true);
  runUntilComplete(client.flush());
  EXPECT_EQ(received().back(), "analytics_consent");
  EXPECT_EQ(received().size(), 3u);
}

TEST_F(CaptureClientTest, AFailedSendIsRetriedWithNothingLostAndARefusedOneIsDropped) {
  struct Case {
    const char* what;
    std::vector<int> statuses;  // answers before the handler's 200
    std::size_t requests;
    std::size_t delivered;  // events the server took
  };
  const Case cases[] = {
      {"500 then 200", {500}, 2, 3},
      {"429, 503 then 200", {429, 503}, 3, 3},
      {"400: refused for good", {400}, 1, 0},
  };
  for (const Case& c : cases) {
    testing::StandInServer capture;
    std::size_t delivered = 0;
    for (int status : c.statuses) capture.enqueue("POST", "/batch/", LoopbackResponse::json(status, "{}"));
    capture.on("POST", "/batch/", [&delivered](const LoopbackRequest& r) {
      delivered += Json::parse(r.body)["batch"].size();
      return LoopbackResponse::json(200, "{}");
    });
    testing::LogCapture logs;
    PostHogAnalyticsClient client;
    runUntilComplete(client.initialize(kKey, capture.baseUrl(), true, kInstall));
    for (const char* name : {"a", "b", "c"}) client.sendEvent(name, {});

    runUntilComplete(pass(std::chrono::minutes(10)));  // the first send and every retry after its pause

    EXPECT_EQ(capture.requests().size(), c.requests) << c.what;
    EXPECT_EQ(delivered, c.delivered) << c.what;
    EXPECT_EQ(client.queuedCount(), 0u) << c.what;
    // The same events each time, so the service can tell a repeat.
    const auto& all = capture.requests();
    if (!all.empty()) EXPECT_EQ(Json::parse(all.front().body)["batch"], Json::parse(all.back().body)["batch"]) << c.what;
  }
}

TEST_F(CaptureClientTest, ABurstBeyondTheQueueOnlyQueuesAndDropsTheOldest) {
  PostHogAnalyticsClient client;
  setUp(client);
  const auto options = PostHogAnalyticsClient::Options{};
  for (int i = 0; i < 2000; ++i) client.sendEvent("e" + std::to_string(i), {});

  // The calls only queue, and the queue never outgrows its bound: the oldest gave way.
  EXPECT_TRUE(server.requests().empty());
  EXPECT_EQ(client.queuedCount(), options.maxQueuedEvents);
  runUntilComplete(client.flush());

  std::vector<std::string> want;
  for (int i = 1000; i < 2000; ++i) want.push_back("e" + std::to_string(i));
  EXPECT_EQ(received(), want);
  for (const auto& request : server.requests()) EXPECT_LE(Json::parse(request.body)["batch"].size(), options.batchSize);
}

}  // namespace
}  // namespace tovra
