// The Google browser sign-in with the test playing the browser (requests to the listener) and a
// stand-in Google token endpoint, on virtual time.
#include "app/services/integrations/google_oauth_loopback.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/delay.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/http/http_client.h"
#include "app/core/http/loopback_server.h"
#include "app/core/http/url.h"
#include "app/services/integrations/pkce_pair.h"
#include "app/services/integrations/sign_in_not_configured_error.h"
#include "tests/support/held_port.h"
#include "tests/support/async_helpers.h"
#include "tests/support/log_capture.h"
#include "tests/support/stand_in_server.h"

namespace tovra {
namespace {

using testing::StandInServer;

constexpr const char* kClientId = "123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.example.com";
constexpr const char* kClientSecret = "GOCSPX-0123456789abcdefghijklmnopqr";
constexpr const char* kAccountsHost = "https://accounts.example.invalid";

std::map<std::string, std::string> queryOf(const std::string& url) {
  std::map<std::string, std::string> out;
  const std::size_t mark = url.find('?');
  if (mark == std::string::npos) return out;
  for (auto& [key, value] : parseQuery(url.substr(mark + 1))) out[key] = value;
  return out;
}

// One request of the browser: a path and query on the listener ("{state}" stands for the real state).
struct Visit {
  std::string method = "GET";
  std::string target;
};

struct Seen {
  int status = 0;
  std::string body;
  std::optional<std::string> cacheControl;
};

struct Outcome {
  std::string authorizationUrl;
  std::vector<Seen> seen;
  std::optional<GoogleOAuthTokens> tokens;
};

class GoogleOAuthLoopbackTest : public ::testing::Test {
 protected:
  GoogleOAuthLoopback loopback(std::string clientSecret = kClientSecret) {
    return GoogleOAuthLoopback(GoogleOAuthClient{kClientId, std::move(clientSecret), kAccountsHost, google.baseUrl()},
                               http);
  }

  // Begins with `scope`, makes the visits in order, then waits for the result.
  static Task<Outcome> signIn(GoogleOAuthLoopback loop, std::shared_ptr<HttpClient> browser, std::string scope,
                              std::vector<Visit> visits, std::function<void()> afterVisits = {}) {
    Outcome outcome;
    PendingGoogleAuthorization pending = co_await loop.begin(std::move(scope));
    outcome.authorizationUrl = pending.authorizationUrl();
    auto query = queryOf(outcome.authorizationUrl);
    for (const auto& visit : visits) {
      std::string target = visit.target;
      if (const std::size_t at = target.find("{state}"); at != std::string::npos)
        target.replace(at, 7, encodeUriComponent(query["state"]));
      HttpRequest request;
      request.method = visit.method;
      request.url = query["redirect_uri"] + target;
      HttpResponse response = co_await browser->send(std::move(request));
      outcome.seen.push_back(Seen{response.status, response.body, response.header("Cache-Control")});
    }
    if (afterVisits) afterVisits();
    outcome.tokens = co_await pending.result();
    co_return outcome;
  }

  Outcome run(std::vector<Visit> visits, std::string scope = "https://www.googleapis.com/auth/calendar openid") {
    return runUntilComplete(signIn(loopback(), browser, std::move(scope), std::move(visits)));
  }

  VirtualScheduler scheduler;
  ScopedScheduler scoped{scheduler};
  StandInServer google;
  std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
  std::shared_ptr<HttpClient> browser = std::make_shared<HttpClient>();
};

TEST_F(GoogleOAuthLoopbackTest, TheBrowsersCodeIsExchangedWithTheExactForm) {
  testing::LogCapture logs;
  google.enqueue("POST", "/token",
                 LoopbackResponse::json(200, R"({"access_token":"ya29.secret","refresh_token":"1//refresh-secret","expires_in":3599})"));
  const Outcome outcome = run({{"GET", "/?state={state}&code=4/code-secret&scope=x"}});

  ASSERT_TRUE(outcome.tokens);
  EXPECT_EQ(*outcome.tokens, (GoogleOAuthTokens{"ya29.secret", "1//refresh-secret", 3599}));
  ASSERT_EQ(outcome.seen.size(), 1u);
  EXPECT_EQ(outcome.seen[0].status, 200);
  EXPECT_EQ(outcome.seen[0].body, GoogleOAuthLoopback::responseHtml(true));
  EXPECT_EQ(outcome.seen[0].cacheControl, "no-store");

  // The consent address, its parameters in order.
  auto query = queryOf(outcome.authorizationUrl);
  const std::string redirect = query["redirect_uri"];
  ASSERT_TRUE(redirect.starts_with("http://127.0.0.1:")) << redirect;
  EXPECT_EQ(redirect.find('/', 7), std::string::npos) << "no path, no trailing slash";
  EXPECT_EQ(query["state"].size(), 32u);
  EXPECT_EQ(outcome.authorizationUrl,
            std::string(kAccountsHost) + "/o/oauth2/v2/auth?client_id=" + encodeUriComponent(kClientId) +
                "&redirect_uri=" + encodeUriComponent(redirect) + "&response_type=code" +
                "&scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fcalendar+openid" +
                "&code_challenge=" + query["code_challenge"] +
                "&code_challenge_method=S256&access_type=offline&prompt=consent&state=" + query["state"]);

  const auto exchanges = google.requestsTo("POST", "/token");
  ASSERT_EQ(exchanges.size(), 1u);
  const QueryParameters form = parseQuery(exchanges[0].body);
  ASSERT_EQ(form.size(), 6u);
  const std::string verifier = form[3].second;
  EXPECT_EQ(exchanges[0].body, "client_id=" + encodeUriComponent(kClientId) + "&client_secret=" + kClientSecret +
                                   "&code=4%2Fcode-secret&code_verifier=" + verifier +
                                   "&grant_type=authorization_code&redirect_uri=" + encodeUriComponent(redirect));
  EXPECT_EQ(verifier.size(), 43u);
  EXPECT_EQ(PkcePair::codeChallengeFor(verifier), query["code_challenge"]) << "the verifier of the sent challenge";
  EXPECT_EQ(exchanges[0].header("Content-Type"), "application/x-www-form-urlencoded");

  for (const auto& line : logs.lines)
    for (const std::string secret : {"ya29.secret", "refresh-secret", "code-secret", verifier.c_str(), query["state"].c_str()})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(GoogleOAuthLoopbackTest, RequestsWithoutTheStateAreRefusedAndTheWaitGoesOn) {
  // The exchange is held until every visit is made, so the listener is still there for the last one.
  google.hang("POST", "/token");
  const Outcome outcome = runUntilComplete(signIn(loopback(), browser, "openid",
                                                  {{"GET", "/favicon.ico"},
                                                   {"GET", "/?code=forged"},
                                                   {"GET", "/?code=forged&state=wrong"},
                                                   {"POST", "/?code=forged&state={state}"},
                                                   {"GET", "/elsewhere?code=forged&state={state}"},
                                                   {"GET", "/?code=real&state={state}"},
                                                   {"GET", "/?code=again&state={state}"}},
                                                  [&] {
                                                    google.release("POST", "/token",
                                                                   LoopbackResponse::json(200, R"({"access_token":"a"})"));
                                                  }));
  ASSERT_EQ(outcome.seen.size(), 7u);
  const int want[] = {404, 400, 400, 404, 404, 200, 404};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(outcome.seen[i].status, want[i]) << "visit " << i;
  ASSERT_TRUE(outcome.tokens);
  const auto exchanges = google.requestsTo("POST", "/token");
  ASSERT_EQ(exchanges.size(), 1u);
  EXPECT_NE(exchanges[0].body.find("&code=real&"), std::string::npos);
}

TEST_F(GoogleOAuthLoopbackTest, ARedirectWithoutACodeShowsTheCancelledPageAndExchangesNothing) {
  const Outcome outcome = run({{"GET", "/?error=access_denied&state={state}"}});
  EXPECT_FALSE(outcome.tokens);
  ASSERT_EQ(outcome.seen.size(), 1u);
  EXPECT_EQ(outcome.seen[0].status, 200);
  EXPECT_EQ(outcome.seen[0].body, GoogleOAuthLoopback::responseHtml(false));
  EXPECT_TRUE(google.requests().empty());
}

TEST_F(GoogleOAuthLoopbackTest, TheTokenAnswerDecidesTheTokens) {
  struct Case {
    const char* name;
    LoopbackResponse answer;
    std::optional<GoogleOAuthTokens> want;
  };
  const Case cases[] = {
      {"refused code, after the success page", LoopbackResponse::json(400, R"({"error":"invalid_grant"})"), std::nullopt},
      {"no lifetime: an hour", LoopbackResponse::json(200, R"({"access_token":"a","refresh_token":"r"})"),
       GoogleOAuthTokens{"a", "r", 3600}},
      {"no refresh token", LoopbackResponse::json(200, R"({"access_token":"a","expires_in":10})"),
       GoogleOAuthTokens{"a", std::nullopt, 10}},
      {"no access token", LoopbackResponse::json(200, R"({"refresh_token":"r"})"), std::nullopt},
      {"not JSON", LoopbackResponse::text(200, "<html>"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    google.enqueue("POST", "/token", c.answer);
    const Outcome outcome = run({{"GET", "/?code=c&state={state}"}});
    EXPECT_EQ(outcome.tokens, c.want);
    ASSERT_EQ(outcome.seen.size(), 1u);
    EXPECT_EQ(outcome.seen[0].body, GoogleOAuthLoopback::responseHtml(true)) << "the page goes before the exchange";
  }
}

TEST_F(GoogleOAuthLoopbackTest, TimeOutAndCancelEndWithoutTokensAndFreeThePort) {
  auto wait = [](GoogleOAuthLoopback loop, bool cancel, int* port, std::int64_t* waitedMicros)
      -> Task<std::optional<GoogleOAuthTokens>> {
    const std::int64_t start = Scheduler::current().nowMicros();
    PendingGoogleAuthorization pending = co_await loop.begin("openid");
    *port = std::stoi(queryOf(pending.authorizationUrl())["redirect_uri"].substr(17));
    if (cancel) co_await pending.cancel();
    std::optional<GoogleOAuthTokens> tokens = co_await pending.result();
    *waitedMicros = Scheduler::current().nowMicros() - start;
    co_return tokens;
  };
  for (const bool cancel : {false, true}) {
    int port = 0;
    std::int64_t waited = 0;
    EXPECT_FALSE(runUntilComplete(wait(loopback(), cancel, &port, &waited))) << cancel;
    EXPECT_EQ(waited, cancel ? 0 : 300'000'000) << cancel;
    EXPECT_TRUE(testing::portIsFree(port)) << cancel;
  }
  EXPECT_TRUE(google.requests().empty());
}

TEST_F(GoogleOAuthLoopbackTest, RefreshSendsTheExactFormAndKeepsTheRefreshTokenWhenNoneComesBack) {
  google.enqueue("POST", "/token", LoopbackResponse::json(200, R"({"access_token":"new","expires_in":100})"));
  google.enqueue("POST", "/token", LoopbackResponse::json(200, R"({"access_token":"n2","refresh_token":"rotated"})"));
  google.enqueue("POST", "/token", LoopbackResponse::json(401, R"({"error":"invalid_grant"})"));
  EXPECT_EQ(runUntilComplete(loopback().refresh("1//r")), (GoogleOAuthTokens{"new", "1//r", 100}));
  EXPECT_EQ(runUntilComplete(loopback().refresh("1//r")), (GoogleOAuthTokens{"n2", "rotated", 3600}));
  EXPECT_EQ(runUntilComplete(loopback().refresh("1//r")), std::nullopt);
  const auto sent = google.requestsTo("POST", "/token");
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].body, "client_id=" + encodeUriComponent(kClientId) + "&client_secret=" + kClientSecret +
                              "&refresh_token=1%2F%2Fr&grant_type=refresh_token");
}

TEST_F(GoogleOAuthLoopbackTest, WithoutAClientSecretNothingStarts) {
  EXPECT_TRUE(testing::thrown<SignInNotConfiguredError>(loopback("").begin("openid")));
  EXPECT_EQ(runUntilComplete(loopback("").refresh("r")), std::nullopt);
  EXPECT_TRUE(google.requests().empty());
}

}  // namespace
}  // namespace tovra
