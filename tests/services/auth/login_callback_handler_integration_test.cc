// Sign-in links handed to the app sign in through the development backend: a PKCE code exchanged with
// the verifier this client kept, or tokens the backend confirms for the account this install sent a
// sign-in mail to, and only while nobody is signed in. Anything else signs nobody in and is logged
// without its query.
#include "app/services/auth/login_callback_handler.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/http/loopback_server.h"
#include "app/platform/backend/backend_client.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/auth/email_link_mark.h"
#include "tests/support/async_helpers.h"
#include "tests/support/dev_backend_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

constexpr const char* kCallback = "iotovradev://login-callback";

class LoginCallbackHandlerTest : public testing::DevBackendFixture {
 protected:
  LoginCallbackHandlerTest() {
    runUntilComplete(client->auth().initialize());
    subscription = client->auth().authStateChanges().listen([this](const AuthState& state) {
      if (state.event == AuthChangeEvent::signedIn) signedIn.push_back(state.session->user.email.value_or(""));
    });
  }

  // The link the backend leads to for the verifier this client keeps. (The test's HTTP client cannot
  // follow a redirect into the app's scheme, so the browser's redirect lands on a local page and the
  // link is made from the code it carries.)
  std::string codeFor(const std::string& email) {
    LoopbackServer landing;
    std::optional<std::string> code;
    landing.handle("/login-callback", [&code](const LoopbackRequest& request) {
      code = request.queryValue("code");
      return LoopbackResponse::text(200, "ok");
    });
    const std::string url = client->auth().getOAuthSignInUrl("google", landing.baseUrl() + "/login-callback");
    HttpRequest form;
    form.method = "POST";
    form.url = backend.baseUrl() + "/auth/v1/authorize";
    form.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    form.body = url.substr(url.find('?') + 1) + "&email=" + email;
    EXPECT_EQ(runUntilComplete(http.send(form)).status, 200);
    EXPECT_TRUE(code);
    return std::string(kCallback) + "?code=" + code.value_or("");
  }

  void handle(const std::string& address) {
    runUntilComplete(handler.handle(address));
    testing::settle();
  }

  // A link carrying a fresh session of `email` (signed in on another client, so this one holds nothing).
  std::string tokenLinkFor(const std::string& email) {
    testing::FakeCredentialStore otherStore;
    BackendClient other(testing::testClientOptions(backend), sender, otherStore);
    AuthResponse answer = runUntilComplete(other.auth().signInWithPassword(email, testing::kPassword));
    return std::string(kCallback) + "#access_token=" + answer.session->accessToken +
           "&refresh_token=" + answer.session->refreshToken + "&expires_in=3600&token_type=bearer&type=recovery";
  }

  std::optional<std::string> signedInEmail() {
    if (!client->auth().currentSession()) return std::nullopt;
    return client->auth().currentSession()->user.email;
  }

  std::unique_ptr<BackendClient> client =
      std::make_unique<BackendClient>(testing::testClientOptions(backend), sender, credentials);
  testing::TempDir directory;
  std::unique_ptr<PreferencesStore> preferences = PreferencesStore::open(directory / "preferences.json");
  EmailLinkMark mark{*preferences};
  int notices = 0;  // the user told that a link was ignored
  LoginCallbackHandler handler{client->auth(), "iotovradev", &mark, [this] { ++notices; }};
  testing::LogCapture logs;
  std::vector<std::string> signedIn;
  Stream<AuthState>::Subscription subscription;
};

TEST_F(LoginCallbackHandlerTest, ACodeLinkSignsInThroughTheCodeExchange) {
  handle(codeFor("carol%40example.com"));
  EXPECT_EQ(signedIn, std::vector<std::string>{"carol@example.com"});
  ASSERT_TRUE(client->auth().currentSession());
  EXPECT_TRUE(logs.has("[DeepLinks] Signing in from iotovradev://login-callback"));
}

TEST_F(LoginCallbackHandlerTest, ATokenLinkSignsInOnceTheBackendKnowsTheTokens) {
  testing::FakeCredentialStore otherStore;
  BackendClient other(testing::testClientOptions(backend), sender, otherStore);
  Session session = testing::signUpAccount(other.auth(), "dan@example.com");

  mark.noteSent("dan@example.com", DateTime::now());
  handle(std::string(kCallback) + "#access_token=not-a-token&refresh_token=nope&expires_in=3600");
  EXPECT_TRUE(signedIn.empty());
  EXPECT_FALSE(client->auth().currentSession());
  EXPECT_TRUE(logs.has("[DeepLinks] Sign-in from the link failed"));

  handle(std::string(kCallback) + "#access_token=" + session.accessToken + "&refresh_token=" + session.refreshToken +
         "&expires_in=3600&token_type=bearer&type=signup");
  EXPECT_EQ(signedIn, std::vector<std::string>{"dan@example.com"});
  ASSERT_TRUE(client->auth().currentSession());
  EXPECT_EQ(client->auth().currentSession()->refreshToken, session.refreshToken);
  EXPECT_FALSE(mark.pending(DateTime::now()));  // used up by its link
}

TEST_F(LoginCallbackHandlerTest, ATokenLinkSignsInOnlyTheAccountThisInstallMailedAndNeverSwitchesAUser) {
  {
    testing::FakeCredentialStore otherStore;
    BackendClient other(testing::testClientOptions(backend), sender, otherStore);
    testing::signUpAccount(other.auth(), "ann@example.com");
    testing::signUpAccount(other.auth(), "bob@example.com");
  }
  const DateTime now = DateTime::now();
  const DateTime dayAndHourAgo = now - std::chrono::hours(25);
  struct Case {
    const char* name;
    std::optional<std::string> signedInAs;
    std::optional<std::string> markFor;  // the address a sign-in mail went to
    DateTime markedAt;
    std::string linkOf;
    bool adopted;
  };
  const Case cases[] = {
      {"the mail this install sent", std::nullopt, " Ann@Example.com", now, "ann@example.com", true},
      {"no mail sent", std::nullopt, std::nullopt, now, "ann@example.com", false},
      {"a mail sent over a day ago", std::nullopt, "ann@example.com", dayAndHourAgo, "ann@example.com", false},
      {"a stranger's link while a mail is awaited", std::nullopt, "bob@example.com", now, "ann@example.com", false},
      {"another account's link while signed in", "ann@example.com", "ann@example.com", now, "bob@example.com", false},
      {"the own account's link while signed in", "ann@example.com", "ann@example.com", now, "ann@example.com", false},
      {"a link while signed in, no mail sent", "ann@example.com", std::nullopt, now, "bob@example.com", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (client->auth().currentSession()) runUntilComplete(client->auth().signOut());
    mark.clear();
    if (c.markFor) mark.noteSent(*c.markFor, c.markedAt);
    if (c.signedInAs) runUntilComplete(client->auth().signInWithPassword(*c.signedInAs, testing::kPassword));
    const std::optional<Session> before = client->auth().currentSession();
    const std::string link = tokenLinkFor(c.linkOf);
    const std::string secret = link.substr(link.find("access_token=") + 13, 24);
    signedIn.clear();
    notices = 0;
    logs.lines.clear();

    handle(link);

    if (c.adopted) {
      EXPECT_EQ(signedIn, std::vector<std::string>{c.linkOf});
      EXPECT_EQ(signedInEmail(), c.linkOf);
      EXPECT_FALSE(mark.pending(DateTime::now()));
    } else {
      EXPECT_TRUE(signedIn.empty());
      EXPECT_EQ(signedInEmail(), c.signedInAs);
      if (before) EXPECT_EQ(client->auth().currentSession()->refreshToken, before->refreshToken);
      EXPECT_TRUE(logs.has("[DeepLinks] Ignored a sign-in link")) << ::testing::PrintToString(logs.lines);
    }
    // The user hears of a link ignored while signed in.
    EXPECT_EQ(notices, c.signedInAs ? 1 : 0);
    for (const auto& line : logs.lines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
}

TEST_F(LoginCallbackHandlerTest, ACodeThatFailsToExchangeKeepsTheSignInThatIsWaitingForItsOwn) {
  const std::string code = codeFor("fay%40example.com");
  handle(std::string(kCallback) + "?code=not-the-code");
  EXPECT_TRUE(signedIn.empty());
  EXPECT_TRUE(logs.has("[DeepLinks] Sign-in from the link failed"));

  handle(code);
  EXPECT_EQ(signedIn, std::vector<std::string>{"fay@example.com"});
}

TEST_F(LoginCallbackHandlerTest, OtherAddressesAreIgnoredWithAWarningThatShowsNoQuery) {
  const std::string code = codeFor("erin%40example.com");
  const std::string secret = code.substr(code.find('=') + 1);
  struct Case {
    std::string address;
    const char* logged;
  };
  const Case cases[] = {
      {"vodedov://login-callback?code=" + secret, "vodedov://login-callback"},
      {"iotovradev://elsewhere?code=" + secret, "iotovradev://elsewhere"},
      {"https://example.com/login-callback?code=" + secret, "https://example.com/login-callback"},
      {"iotovradev://login-callback?state=" + secret, "iotovradev://login-callback"},
  };
  for (const Case& c : cases) {
    logs.lines.clear();
    handle(c.address);
    EXPECT_TRUE(logs.has(std::string("[DeepLinks] Ignored a link that is not a sign-in callback: ") + c.logged))
        << c.address << "\n" << ::testing::PrintToString(logs.lines);
    for (const auto& line : logs.lines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
  EXPECT_TRUE(signedIn.empty());
  // The verifier was not spent on an ignored link: the real one still signs in.
  handle(code);
  EXPECT_EQ(signedIn, std::vector<std::string>{"erin@example.com"});
}

TEST_F(LoginCallbackHandlerTest, ABackendErrorInTheLinkIsLoggedAndSignsNobodyIn) {
  handle(std::string(kCallback) + "#error=access_denied&error_description=Email+link+is+invalid+or+has+expired");
  EXPECT_TRUE(signedIn.empty());
  EXPECT_TRUE(logs.has("[DeepLinks] The sign-in link reports a failure | Email link is invalid or has expired"));
}

}  // namespace
}  // namespace tovra
