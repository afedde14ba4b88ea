// The authenticated client in front of the development backend: credentials put in at the last moment,
// refreshes, the upload rule and the logging of error answers.
#include "app/platform/backend/authenticated_http_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/platform/backend/backend_client.h"
#include "tests/support/dev_backend_fixture.h"
#include "tests/support/log_capture.h"

namespace tovra {
namespace {

using std::chrono::seconds;
using testing::LogCapture;

class AuthenticatedHttpClientTest : public testing::DevBackendFixture {
 protected:
  AuthenticatedHttpClientTest() {
    authenticated->setBackendAuth(&client->auth());
    runUntilComplete(client->auth().initialize());
  }

  Session signUp() { return testing::signUpAccount(client->auth()); }

  HttpRequest request(std::string method, std::string path, HttpHeaders headers, std::string body = {}) {
    HttpRequest r;
    r.method = std::move(method);
    r.url = backend.baseUrl() + path;
    r.headers = std::move(headers);
    r.body = std::move(body);
    return r;
  }
  HttpResponse send(HttpRequest r) { return runUntilComplete(authenticated->send(std::move(r))); }
  // The headers the backend received with its latest request.
  const HttpHeaders& lastHeaders() const { return backend.requests().back().headers; }

  std::unique_ptr<BackendClient> client = std::make_unique<BackendClient>(testing::testClientOptions(backend), sender, credentials);
  std::shared_ptr<AuthenticatedHttpClient> authenticated =
      AuthenticatedHttpClient::create(std::make_shared<HttpClientSender>(http), testing::kClientKey);
};

TEST_F(AuthenticatedHttpClientTest, PutsTheCurrentCredentialsIntoTheHeadersThatArePresent) {
  const Session session = signUp();
  struct Case {
    const char* name;
    HttpHeaders headers;
    std::optional<std::string> authorization;
    std::optional<std::string> apikey;
  };
  const Case cases[] = {
      {"stale values", {{"Authorization", "Bearer expired-token"}, {"apikey", "old-key"}}, "Bearer " + session.accessToken, "client-key"},
      {"as stored by the queue", {{"authorization", ""}, {"APIKEY", ""}}, "Bearer " + session.accessToken, "client-key"},
      {"none present", {{"Accept", "application/json"}}, std::nullopt, std::nullopt},
      {"key only", {{"apikey", "old-key"}}, std::nullopt, "client-key"},
  };
  for (const auto& c : cases) {
    send(request("GET", "/rest/v1/tasks?select=*", c.headers));
    EXPECT_EQ(findHeader(lastHeaders(), "Authorization"), c.authorization) << c.name;
    EXPECT_EQ(findHeader(lastHeaders(), "apikey"), c.apikey) << c.name;
  }
}

TEST_F(AuthenticatedHttpClientTest, SignedOutAStoredJobGetsTheClientKeyAndStaleTokensStay) {
  send(request("GET", "/rest/v1/tasks", {{"Authorization", ""}, {"apikey", ""}}));
  EXPECT_EQ(findHeader(lastHeaders(), "Authorization"), "Bearer client-key");
  EXPECT_EQ(findHeader(lastHeaders(), "apikey"), "client-key");

  send(request("GET", "/rest/v1/tasks", {{"Authorization", "Bearer old-token"}}));
  EXPECT_EQ(findHeader(lastHeaders(), "Authorization"), "Bearer old-token");
}

TEST_F(AuthenticatedHttpClientTest, RefreshesASessionThatExpiresWithin30Seconds) {
  const Session first = signUp();
  advance(seconds(3600 - 40));  // 40 s left: no refresh
  send(request("GET", "/rest/v1/tasks", {{"Authorization", ""}}));
  EXPECT_TRUE(backend.requestsTo("POST", "/auth/v1/token").empty());
  EXPECT_EQ(findHeader(lastHeaders(), "Authorization"), "Bearer " + first.accessToken);

  advance(seconds(20));  // 20 s left
  HttpResponse response = send(request("GET", "/rest/v1/tasks", {{"Authorization", ""}}));
  ASSERT_EQ(backend.requestsTo("POST", "/auth/v1/token").size(), 1u);
  const std::string current = client->auth().currentSession()->accessToken;
  EXPECT_NE(current, first.accessToken);
  EXPECT_EQ(findHeader(lastHeaders(), "Authorization"), "Bearer " + current);
  EXPECT_EQ(response.status, 200);
}

TEST_F(AuthenticatedHttpClientTest, AuthPathsAreSentUntouchedAndNeverRefresh) {
  const Session first = signUp();
  advance(seconds(3600 - 10));
  send(request("GET", "/auth/v1/user", {{"Authorization", "Bearer " + first.accessToken}, {"apikey", "other-key"}}));
  EXPECT_TRUE(backend.requestsTo("POST", "/auth/v1/token").empty());
  EXPECT_EQ(findHeader(lastHeaders(), "Authorization"), "Bearer " + first.accessToken);
  EXPECT_EQ(findHeader(lastHeaders(), "apikey"), "other-key");
}

TEST_F(AuthenticatedHttpClientTest, AFailingHeaderStepIsLoggedAndTheRequestGoesOutAsItIs) {
  LogCapture log;
  auto unattached = AuthenticatedHttpClient::create(std::make_shared<HttpClientSender>(http), testing::kClientKey);
  HttpResponse response = runUntilComplete(unattached->send(request("GET", "/rest/v1/tasks", {{"Authorization", "Bearer mine"}})));
  EXPECT_EQ(response.status, 401);  // the backend's verdict on the unchanged header
  EXPECT_EQ(findHeader(lastHeaders(), "Authorization"), "Bearer mine");
  EXPECT_EQ(log.matching("[AuthenticatedHttpClient] Error updating offline request auth headers").size(), 1u);

  // A refresh the backend refuses: logged, and the request still goes.
  signUp();
  backend.script({"POST", "/auth/v1/token", 400, R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})", 1});
  advance(seconds(3600 - 5));
  response = send(request("GET", "/rest/v1/tasks", {{"Authorization", "Bearer mine"}}));
  EXPECT_EQ(findHeader(lastHeaders(), "Authorization"), "Bearer mine");
  EXPECT_EQ(log.matching("[AuthenticatedHttpClient] Error updating offline request auth headers").size(), 2u);
}

TEST_F(AuthenticatedHttpClientTest, NullTimeStampsNeverReachTheBackend) {
  signUp();
  send(request("POST", "/rest/v1/tracking_rules?on_conflict=id", {{"Authorization", ""}, {"Content-Type", "application/json"}},
               R"({"id":"r1","created_at":null,"updated_at":"2026-03-05T10:00:00.000","app_name":"Slack"})"));
  EXPECT_EQ(backend.requests().back().body, R"({"id":"r1","updated_at":"2026-03-05T10:00:00.000","app_name":"Slack"})");
}

TEST_F(AuthenticatedHttpClientTest, AnErrorAnswerIsLoggedWithoutSecretsAndStaysReadable) {
  LogCapture log;
  const std::string body = R"({"code":"23505","details":"Key (id)=(r1) exists","message":"duplicate key","access_token":"tok-123"})";
  backend.script({"POST", "/rest/v1/tasks", 409, body, 1});
  HttpResponse response = send(request("POST", "/rest/v1/tasks?on_conflict=id&user_id=eq.u1", {}, "{}"));

  EXPECT_EQ(response.status, 409);
  EXPECT_EQ(response.body, body);
  const auto lines = log.matching("Supabase error response");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "[AuthenticatedHttpClient] Supabase error response: status 409 for POST " + backend.baseUrl() +
                          "/rest/v1/tasks?…\nBody: {\"code\":\"23505\",\"message\":\"duplicate key\"}");

  backend.script({"POST", "/rest/v1/tasks", 399, "{}", 1});
  send(request("POST", "/rest/v1/tasks", {}, "{}"));
  send(request("GET", "/rest/v1/tasks", {}));
  EXPECT_EQ(log.matching("Supabase error response").size(), 1u);
}

}  // namespace
}  // namespace tovra
