// The browser sign-in against the development backend, with the test playing the browser.
#include "app/services/auth/sign_in_with_oauth_loopback.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/delay.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/spawn.h"
#include "app/core/http/url.h"
#include "app/services/auth/initialized_google_sign_in.h"
#include "app/services/auth/supabase_service.h"
#include "tests/support/dev_backend_fixture.h"

namespace tovra {
namespace {

std::map<std::string, std::string> queryOf(const std::string& url) {
  std::map<std::string, std::string> out;
  const std::size_t mark = url.find('?');
  if (mark == std::string::npos) return out;
  for (auto& [key, value] : parseQuery(url.substr(mark + 1))) out[key] = value;
  return out;
}

// What the browser saw of one request.
struct Visit {
  std::string url;
  int status = 0;
  std::string body;
  std::optional<std::string> connection;
  std::string transportError;
};

class OAuthLoopbackTest : public testing::DevBackendFixture {
 protected:
  // The browser: opens each address in turn (a "{redirect}" prefix stands for the redirect address
  // the sign-in address names), keeping what it got, then finishes.
  SignInUrlOpener browser(std::vector<std::string> visits, bool opens = true) {
    return [this, visits, opens](std::string url) -> Task<bool> {
      signInUrl = url;
      redirectTo = queryOf(url)["redirect_to"];
      if (!opens) co_return false;
      spawn(browse(this, visits), "test-browser");
      co_return true;
    };
  }

  static Task<void> browse(OAuthLoopbackTest* self, std::vector<std::string> visits) {
    for (const auto& visit : visits) {
      std::string url = visit;
      if (url.starts_with("{redirect}")) url = self->redirectTo + url.substr(std::string("{redirect}").size());
      if (url.starts_with("{port}")) url = self->listenerBase() + url.substr(std::string("{port}").size());
      co_await self->get(url);
    }
  }

  // The backend's own sign-in page, submitted as the browser would: its redirect comes back to the
  // listener with a code.
  static Task<void> signInAtBackend(OAuthLoopbackTest* self, std::string email) {
    const auto query = queryOf(self->signInUrl);
    HttpRequest request;
    request.method = "POST";
    request.url = self->backend.baseUrl() + "/auth/v1/authorize";
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    request.body = buildQuery({{"provider", query.at("provider")},
                               {"redirect_to", query.at("redirect_to")},
                               {"code_challenge", query.at("code_challenge")},
                               {"code_challenge_method", query.at("code_challenge_method")},
                               {"email", email}});
    HttpResponse response = co_await self->http.send(std::move(request));  // follows the redirect
    self->visits.push_back(Visit{"(sign-in)", response.status, response.body, response.header("Connection"), {}});
  }

  Task<void> get(std::string url) {
    HttpRequest request;
    request.url = url;
    Visit visit;
    visit.url = url;
    try {
      HttpResponse response = co_await http.send(std::move(request));
      visit.status = response.status;
      visit.body = response.body;
      visit.connection = response.header("Connection");
    } catch (const HttpTransportError& e) {
      visit.transportError = e.what();
    }
    visits.push_back(visit);
  }

  std::string listenerBase() const { return redirectTo.substr(0, redirectTo.find("/login-callback")); }

  BackendClient client{testing::testClientOptions(backend), sender, credentials};
  std::string signInUrl;
  std::string redirectTo;
  std::vector<Visit> visits;
};

TEST_F(OAuthLoopbackTest, ACallbackWithItsCodeSignsIn) {
  SignInUrlOpener opener = [this](std::string url) -> Task<bool> {
    signInUrl = url;
    redirectTo = queryOf(url)["redirect_to"];
    spawn(signInAtBackend(this, "ann@example.com"), "test-browser");
    co_return true;
  };
  EXPECT_TRUE(runUntilComplete(signInWithOAuthLoopback(client.auth(), opener)));

  ASSERT_TRUE(client.auth().currentUser());
  EXPECT_EQ(client.auth().currentUser()->email, "ann@example.com");
  const auto query = queryOf(signInUrl);
  EXPECT_EQ(query.at("provider"), "google");
  EXPECT_FALSE(query.at("code_challenge").empty());
  EXPECT_TRUE(redirectTo.starts_with("http://127.0.0.1:")) << redirectTo;
  EXPECT_NE(redirectTo.find("/login-callback?state="), std::string::npos) << redirectTo;
  EXPECT_GE(queryOf(redirectTo)["state"].size(), 32u) << "the state is a long random value";

  ASSERT_EQ(visits.size(), 1u);
  EXPECT_EQ(visits[0].status, 200);
  EXPECT_EQ(visits[0].body, loginCallbackPage(true));
  EXPECT_NE(visits[0].body.find("<p>You can close this tab and return to Tovra.</p>"), std::string::npos);
  EXPECT_NE(visits[0].body.find("style=\"font-family: sans-serif; text-align: center; padding-top: 4em;\""),
            std::string::npos);
}

TEST_F(OAuthLoopbackTest, OtherPathsGet404AndTheWaitGoesOn) {
  const bool signedIn = runUntilComplete(signInWithOAuthLoopback(
      client.auth(), browser({"{port}/favicon.ico", "{port}/login-callback/extra", "{redirect}"})));
  EXPECT_FALSE(signedIn) << "the last visit brings no code";
  ASSERT_EQ(visits.size(), 3u);
  EXPECT_EQ(visits[0].status, 404);
  EXPECT_EQ(visits[0].connection, "close");
  EXPECT_EQ(visits[1].status, 404);
  EXPECT_EQ(visits[2].status, 200);
  EXPECT_EQ(visits[2].body, loginCallbackPage(false));
  EXPECT_NE(visits[2].body.find("<p>Sign-in was cancelled. You can close this tab and return to Tovra.</p>"),
            std::string::npos);
  EXPECT_FALSE(client.auth().currentUser());
  EXPECT_TRUE(backend.requestsTo("POST", "/auth/v1/token").empty()) << "no exchange without a code";
}

TEST_F(OAuthLoopbackTest, ACallbackWithoutTheRightStateIsRefused) {
  // A page on this machine that found the port tries to finish the sign-in with a code of its own.
  const bool signedIn = runUntilComplete(signInWithOAuthLoopback(
      client.auth(), browser({"{port}/login-callback?code=forged", "{port}/login-callback?state=guess&code=forged",
                              "{redirect}&error=access_denied"})));
  EXPECT_FALSE(signedIn);
  ASSERT_EQ(visits.size(), 3u);
  EXPECT_EQ(visits[0].status, 400);
  EXPECT_EQ(visits[1].status, 400);
  EXPECT_EQ(visits[1].connection, "close");
  EXPECT_EQ(visits[2].status, 200) << "the real callback still ends the wait";
  EXPECT_TRUE(backend.requestsTo("POST", "/auth/v1/token").empty()) << "a forged code is never exchanged";
}

TEST_F(OAuthLoopbackTest, GivesUpAfterFiveMinutesAndClosesTheListener) {
  const std::int64_t start = clock.nowMicros();
  EXPECT_FALSE(runUntilComplete(signInWithOAuthLoopback(client.auth(), browser({}))));
  EXPECT_EQ(clock.nowMicros() - start, std::int64_t{300} * 1'000'000);

  runUntilComplete(get(redirectTo + "&code=late"));
  ASSERT_EQ(visits.size(), 1u);
  EXPECT_EQ(visits[0].status, 0);
  EXPECT_FALSE(visits[0].transportError.empty()) << "nobody listens any more";
}

TEST_F(OAuthLoopbackTest, ABrowserThatCannotOpenEndsAtOnce) {
  EXPECT_FALSE(runUntilComplete(signInWithOAuthLoopback(client.auth(), browser({}, false))));
  runUntilComplete(get(redirectTo));
  ASSERT_EQ(visits.size(), 1u);
  EXPECT_FALSE(visits[0].transportError.empty()) << "the listener is closed";
}

TEST_F(OAuthLoopbackTest, AFailedExchangeIsThrownOnAndTheListenerClosed) {
  backend.script(devbackend::ScriptedAnswer{"POST", "/auth/v1/token", 500, R"({"msg":"down"})", -1});
  EXPECT_ANY_THROW(runUntilComplete(signInWithOAuthLoopback(client.auth(), browser({"{redirect}&code=abc"}))));
  EXPECT_FALSE(client.auth().currentUser());
  visits.clear();
  runUntilComplete(get(redirectTo));
  EXPECT_FALSE(visits.at(0).transportError.empty());
}

TEST_F(OAuthLoopbackTest, GoogleSignInFallsBackToTheBrowserThroughTheListener) {
  auto seams = std::make_shared<SupabaseService::GoogleSignIn>();
  installGoogleSignIn(*seams);
  seams->openUrl = [this](std::string url) -> Task<bool> {
    signInUrl = url;
    redirectTo = queryOf(url)["redirect_to"];
    spawn(signInAtBackend(this, "bob@example.com"), "test-browser");
    co_return true;
  };
  SupabaseService service(client, seams);
  runUntilComplete(service.signInWithGoogle());
  ASSERT_TRUE(service.currentUser());
  EXPECT_EQ(service.currentUser()->email, "bob@example.com");
}

TEST(InitializedGoogleSignIn, FailsOnThisPlatformAndRemembersItPerObject) {
  auto signIn = std::make_shared<PlatformGoogleSignIn>();
  EXPECT_THROW(runUntilComplete(initializedGoogleSignIn(signIn)), std::runtime_error);
  EXPECT_THROW(runUntilComplete(initializedGoogleSignIn(signIn)), std::runtime_error);
  EXPECT_THROW(runUntilComplete(initializedGoogleSignIn(std::make_shared<PlatformGoogleSignIn>())), std::runtime_error);
}

}  // namespace
}  // namespace tovra
