// The Trello browser sign-in with the test playing the browser, on virtual time.
#include "app/services/integrations/trello_oauth_loopback.h"

#include <gtest/gtest.h>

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
#include "app/services/integrations/sign_in_not_configured_error.h"
#include "app/services/integrations/sign_in_pages.h"
#include "tests/support/async_helpers.h"
#include "tests/support/held_port.h"
#include "tests/support/log_capture.h"

namespace tovra {
namespace {

constexpr const char* kAppKey = "0123456789abcdef0123456789abcdef";
constexpr const char* kWebHost = "https://trello.example.invalid";

using testing::holdPort;
using testing::portIsFree;

int freePort() { return holdPort()->port(); }

// One request of the browser, `after` seconds after the previous one: a target on the return address
// ("{return}" is the return address itself) or on the listener's root ("{root}").
struct Visit {
  std::string target;
  int after = 0;
  std::string method = "GET";
};

struct Seen {
  int status = 0;
  std::string body;
  std::optional<std::string> referrerPolicy;
};

struct Outcome {
  std::string authorizationUrl;
  std::string returnUrl;
  std::vector<Seen> seen;
  std::optional<std::string> token;
  std::int64_t endedAtSeconds = 0;
};

class TrelloOAuthLoopbackTest : public ::testing::Test {
 protected:
  static Task<Outcome> signIn(TrelloOAuthLoopback trello, std::shared_ptr<HttpClient> browser, std::vector<Visit> visits,
                              bool cancel) {
    const std::int64_t start = Scheduler::current().nowMicros();
    Outcome outcome;
    PendingTrelloAuthorization pending = co_await trello.begin();
    outcome.authorizationUrl = pending.authorizationUrl();
    for (const auto& [key, value] : parseQuery(outcome.authorizationUrl.substr(outcome.authorizationUrl.find('?') + 1)))
      if (key == "return_url") outcome.returnUrl = value;
    if (cancel) co_await pending.cancel();
    const std::string root = outcome.returnUrl.substr(0, outcome.returnUrl.find('/', 7));
    for (const auto& visit : visits) {
      if (visit.after > 0) co_await delay(std::chrono::seconds(visit.after));
      std::string url = visit.target;
      if (url.starts_with("{return}")) url = outcome.returnUrl + url.substr(8);
      if (url.starts_with("{root}")) url = root + url.substr(6);
      HttpRequest request;
      request.method = visit.method;
      request.url = url;
      HttpResponse response = co_await browser->send(std::move(request));
      outcome.seen.push_back(Seen{response.status, response.body, response.header("Referrer-Policy")});
    }
    outcome.token = co_await pending.token();
    outcome.endedAtSeconds = (Scheduler::current().nowMicros() - start) / 1'000'000;
    co_return outcome;
  }

  Outcome run(std::vector<int> ports, std::vector<Visit> visits, bool cancel = false) {
    return runUntilComplete(signIn(TrelloOAuthLoopback(kAppKey, kWebHost, std::move(ports)), browser, std::move(visits), cancel));
  }

  static int portOf(const std::string& url) { return std::stoi(url.substr(17)); }

  VirtualScheduler scheduler;
  ScopedScheduler scoped{scheduler};
  std::shared_ptr<HttpClient> browser = std::make_shared<HttpClient>();
};

TEST_F(TrelloOAuthLoopbackTest, TheRelayedTokenEndsTheSignInOnTheNextFreePort) {
  testing::LogCapture logs;
  auto busy = holdPort();
  const int free = freePort();
  const Outcome outcome = run({busy->port(), free}, {{"{root}/favicon.ico"},
                                                     {"{root}/"},
                                                     {"{return}", 0, "POST"},
                                                     {"{return}"},
                                                     {"{return}?token=abc"}});
  EXPECT_EQ(outcome.token, "abc");
  ASSERT_TRUE(outcome.returnUrl.starts_with("http://127.0.0.1:" + std::to_string(free) + "/")) << outcome.returnUrl;
  EXPECT_GE(outcome.returnUrl.size(), std::string("http://127.0.0.1:5/").size() + 32) << "a long random path";
  EXPECT_EQ(outcome.authorizationUrl, std::string(kWebHost) +
                                          "/1/authorize?expiration=never&name=Tovra&scope=read%2Cwrite"
                                          "&response_type=token&key=" + kAppKey +
                                          "&return_url=" + encodeUriComponent(outcome.returnUrl));
  ASSERT_EQ(outcome.seen.size(), 5u);
  const int want[] = {404, 404, 404, 200, 200};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(outcome.seen[i].status, want[i]) << "visit " << i;
  EXPECT_EQ(outcome.seen[3].body, TrelloOAuthLoopback::relayPage());
  EXPECT_NE(outcome.seen[3].body.find("Connecting to Tovra\u2026"), std::string::npos);
  EXPECT_EQ(outcome.seen[3].referrerPolicy, "no-referrer");
  EXPECT_EQ(outcome.seen[4].body, signInPage(kSignInDoneMessage));
  EXPECT_TRUE(portIsFree(free));
  for (const auto& line : logs.lines) EXPECT_EQ(line.find("abc"), std::string::npos) << line;
}

TEST_F(TrelloOAuthLoopbackTest, IdleTimeOutIsRestartedOnlyByServedPages) {
  const int port = freePort();
  struct Case {
    const char* name;
    std::vector<Visit> visits;
    std::int64_t endsAt;
  };
  const Case cases[] = {
      {"nothing comes", {}, 300},
      {"a relay page restarts the clock", {{"{return}", 200}}, 500},
      {"a refused request does not", {{"{return}", 200}, {"{root}/favicon.ico", 250}}, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run({port}, c.visits);
    EXPECT_EQ(outcome.token, std::nullopt);
    EXPECT_EQ(outcome.endedAtSeconds, c.endsAt);
    EXPECT_TRUE(portIsFree(port));
  }
}

TEST_F(TrelloOAuthLoopbackTest, CancelRightAfterBeginEndsWithoutTokenAndFreesThePort) {
  const int port = freePort();
  const Outcome outcome = run({port}, {}, true);
  EXPECT_EQ(outcome.token, std::nullopt);
  EXPECT_EQ(outcome.endedAtSeconds, 0);
  EXPECT_TRUE(portIsFree(port));
}

TEST_F(TrelloOAuthLoopbackTest, BeginFailsWithoutAKeyOrAFreePort) {
  EXPECT_TRUE(testing::thrown<SignInNotConfiguredError>(TrelloOAuthLoopback("", kWebHost, {freePort()}).begin()));
  auto busy = holdPort();
  EXPECT_TRUE(testing::thrown<std::runtime_error>(TrelloOAuthLoopback(kAppKey, kWebHost, {busy->port()}).begin()));
}

}  // namespace
}  // namespace tovra
