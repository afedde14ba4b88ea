// The GitHub device sign-in against a stand-in GitHub, on virtual time: the exact forms, the polling
// rhythm (interval, slow_down), and every way the flow ends.
#include "app/services/integrations/github_device_auth.h"
#include "app/services/integrations/sign_in_not_configured_error.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/delay.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/http/http_client.h"
#include "tests/support/async_helpers.h"
#include "tests/support/log_capture.h"
#include "tests/support/stand_in_server.h"

namespace tovra {
namespace {

using testing::StandInServer;

constexpr const char* kClientId = "Iv1.0123456789abcd";
constexpr const char* kTokenPath = "/login/oauth/access_token";
constexpr const char* kDeviceAnswer =
    R"({"device_code":"dev-secret-1","user_code":"WDJB-MJHT","verification_uri":"https://github.com/login/device","expires_in":900)";

class GithubDeviceAuthTest : public ::testing::Test {
 protected:
  GithubDeviceAuthTest() {
    // Every token request is answered from `tokenAnswers` in order and its virtual time kept.
    server.on("POST", kTokenPath, [this](const LoopbackRequest&) {
      pollSeconds.push_back((Scheduler::current().nowMicros() - startMicros) / 1'000'000);
      if (tokenAnswers.empty()) return LoopbackResponse::json(500, "{}");
      LoopbackResponse next = tokenAnswers.front();
      tokenAnswers.pop_front();
      return next;
    });
  }

  void answerDeviceCode(const std::string& extra = "") {
    server.enqueue("POST", "/login/device/code", LoopbackResponse::json(200, kDeviceAnswer + extra + "}"));
  }

  GithubDeviceAuth auth(std::string clientId = kClientId) {
    return GithubDeviceAuth(std::move(clientId), server.baseUrl(), http);
  }

  static Task<std::optional<std::string>> signIn(GithubDeviceAuth auth) {
    PendingGithubAuthorization pending = co_await auth.begin();
    co_return co_await pending.token();
  }

  VirtualScheduler scheduler;
  ScopedScheduler scoped{scheduler};
  std::int64_t startMicros = scheduler.nowMicros();
  StandInServer server;
  std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
  std::deque<LoopbackResponse> tokenAnswers;
  std::vector<std::int64_t> pollSeconds;
};

TEST_F(GithubDeviceAuthTest, SendsTheExactFormsAndHandsOverTheApprovedToken) {
  testing::LogCapture logs;
  answerDeviceCode();
  tokenAnswers = {LoopbackResponse::json(200, R"({"error":"authorization_pending"})"),
                  LoopbackResponse::json(200, R"({"access_token":"gho_secret","token_type":"bearer"})")};
  std::optional<std::string> userCode, verificationUri;
  auto run = [](GithubDeviceAuth auth, std::optional<std::string>* code,
                std::optional<std::string>* uri) -> Task<std::optional<std::string>> {
    PendingGithubAuthorization pending = co_await auth.begin();
    *code = pending.userCode();
    *uri = pending.verificationUri();
    co_return co_await pending.token();
  };
  EXPECT_EQ(runUntilComplete(run(auth(), &userCode, &verificationUri)), "gho_secret");
  EXPECT_EQ(userCode, "WDJB-MJHT");
  EXPECT_EQ(verificationUri, "https://github.com/login/device");

  const auto device = server.requestsTo("POST", "/login/device/code");
  ASSERT_EQ(device.size(), 1u);
  EXPECT_EQ(device[0].body, "client_id=Iv1.0123456789abcd&scope=repo");
  EXPECT_EQ(device[0].header("Accept"), "application/json");
  EXPECT_EQ(device[0].header("Content-Type"), "application/x-www-form-urlencoded");
  const auto polls = server.requestsTo("POST", kTokenPath);
  ASSERT_EQ(polls.size(), 2u);
  EXPECT_EQ(polls[0].body,
            "client_id=Iv1.0123456789abcd&device_code=dev-secret-1"
            "&grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Adevice_code");
  EXPECT_EQ(polls[0].header("Accept"), "application/json");
  EXPECT_EQ(pollSeconds, (std::vector<std::int64_t>{5, 10})) << "no interval in the answer: 5 seconds";
  for (const auto& line : logs.lines)
    for (const char* secret : {"gho_secret", "dev-secret-1", "WDJB-MJHT"})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(GithubDeviceAuthTest, PollsAtTheIntervalGitHubAsksForAndEndsOnAnyOtherAnswer) {
  const LoopbackResponse pending = LoopbackResponse::json(200, R"({"error":"authorization_pending"})");
  const LoopbackResponse slowDown = LoopbackResponse::json(200, R"({"error":"slow_down"})");
  const LoopbackResponse token = LoopbackResponse::json(200, R"({"access_token":"t"})");
  struct Case {
    const char* name;
    std::string deviceExtra;
    std::deque<LoopbackResponse> answers;
    std::vector<std::int64_t> wantPolls;  // seconds after begin
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"interval of the answer", R"(,"interval":3)", {pending, token}, {3, 6}, "t"},
      {"fractional interval cut to whole seconds", R"(,"interval":7.9)", {token}, {7}, "t"},
      {"slow_down adds five seconds each time", "", {slowDown, slowDown, token}, {5, 15, 30}, "t"},
      {"slow_down with its own interval", R"(,"interval":3)",
       {LoopbackResponse::json(200, R"({"error":"slow_down","interval":12})"), token}, {3, 15}, "t"},
      {"server error ends at once, no retry", "", {LoopbackResponse::json(500, "{}"), token}, {5}, std::nullopt},
      {"expired code", "", {LoopbackResponse::json(200, R"({"error":"expired_token"})"), token}, {5}, std::nullopt},
      {"refusal", "", {LoopbackResponse::json(200, R"({"error":"access_denied"})")}, {5}, std::nullopt},
      {"answer without token or error", "", {LoopbackResponse::json(200, "{}"), token}, {5}, std::nullopt},
      {"body that is not JSON", "", {LoopbackResponse::text(200, "<html>"), token}, {5}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearRequests();
    pollSeconds.clear();
    startMicros = scheduler.nowMicros();
    answerDeviceCode(c.deviceExtra);
    tokenAnswers = c.answers;
    EXPECT_EQ(runUntilComplete(signIn(auth())), c.want);
    EXPECT_EQ(pollSeconds, c.wantPolls);
  }
}

TEST_F(GithubDeviceAuthTest, ACancelDuringAWaitEndsWithoutAnotherRequest) {
  answerDeviceCode();
  tokenAnswers = {LoopbackResponse::json(200, R"({"access_token":"t"})")};
  auto run = [](GithubDeviceAuth auth) -> Task<std::optional<std::string>> {
    PendingGithubAuthorization pending = co_await auth.begin();
    co_await delay(std::chrono::seconds(2));
    co_await pending.cancel();
    co_return co_await pending.token();
  };
  EXPECT_EQ(runUntilComplete(run(auth())), std::nullopt);
  EXPECT_TRUE(pollSeconds.empty()) << "nothing is sent after the cancel";
}

TEST_F(GithubDeviceAuthTest, PollingWaitsThroughTheInjectedWait) {
  answerDeviceCode(R"(,"interval":2)");
  tokenAnswers = {LoopbackResponse::json(200, R"({"error":"slow_down"})"),
                  LoopbackResponse::json(200, R"({"access_token":"t"})")};
  auto waits = std::make_shared<std::vector<Duration>>();
  GithubDeviceAuth injected(kClientId, server.baseUrl(), http, [waits](Duration d) {
    waits->push_back(d);
    return ready();
  });
  EXPECT_EQ(runUntilComplete(signIn(std::move(injected))), "t");
  EXPECT_EQ(*waits, (std::vector<Duration>{std::chrono::seconds(2), std::chrono::seconds(7)}));
  EXPECT_EQ(pollSeconds, (std::vector<std::int64_t>{0, 0})) << "no timer of its own";
}

TEST_F(GithubDeviceAuthTest, ARefusedOrIncompleteDeviceCodeAnswerFailsBegin) {
  struct Case {
    LoopbackResponse answer;
    std::string message;
  };
  const Case cases[] = {
      {LoopbackResponse::json(422, R"({"error":"unprocessable"})"), "device-code request failed (422)"},
      {LoopbackResponse::json(200, R"({"device_code":"d","user_code":"u"})"), "malformed device-code response"},
      {LoopbackResponse::json(200, R"({"device_code":"d","verification_uri":"https://x"})"),
       "malformed device-code response"},
      {LoopbackResponse::json(200, R"(["d"])"), "malformed device-code response"},
      {LoopbackResponse::text(200, "not json"), "malformed device-code response"},
      // The address is opened in the browser: only an https page is taken.
      {LoopbackResponse::json(200, R"({"device_code":"d","user_code":"u","verification_uri":"http://github.com/login/device"})"),
       "malformed device-code response"},
      {LoopbackResponse::json(200, R"j({"device_code":"d","user_code":"u","verification_uri":"javascript:alert(1)"})j"),
       "malformed device-code response"},
      {LoopbackResponse::json(200, R"({"device_code":"d","user_code":"u","verification_uri":"file:///etc/passwd"})"),
       "malformed device-code response"},
  };
  for (const auto& c : cases) {
    server.enqueue("POST", "/login/device/code", c.answer);
    auto failure = testing::thrown<GithubDeviceAuthException>(auth().begin());
    ASSERT_TRUE(failure) << c.message;
    EXPECT_EQ(failure->message(), c.message);
    EXPECT_EQ(std::string(failure->what()), "GithubDeviceAuthException: " + c.message);
  }
  EXPECT_TRUE(pollSeconds.empty());
}

TEST_F(GithubDeviceAuthTest, WithoutAClientIdItIsNotConfiguredAndNothingIsSent) {
  const auto failure = testing::thrown<SignInNotConfiguredError>(auth("").begin());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->service(), "GitHub");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(GithubDeviceAuthTest, ATransportFailureOfTheDeviceCodeRequestReachesTheCaller) {
  int closedPort;
  {
    StandInServer gone;
    closedPort = gone.port();
  }
  GithubDeviceAuth unreachable(kClientId, "http://127.0.0.1:" + std::to_string(closedPort), http);
  EXPECT_TRUE(testing::thrown<HttpTransportError>(unreachable.begin()));
}

}  // namespace
}  // namespace tovra
