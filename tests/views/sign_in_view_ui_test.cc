// The sign-in screen against the development backend: the form's modes and rules, the agreement, a
// sign-up that waits for confirmation, a refused sign-in, the language menu and a failed Google sign-in.
#include "app/views/sign_in_view.h"

#include <gtest/gtest.h>

#include <gtkmm/menuitem.h>

#include "app/components/email_auth_form.h"
#include "app/core/async/spawn.h"
#include "app/core/http/http_client.h"
#include "app/core/http/url.h"
#include "app/models/feedback_entry.h"
#include "app/providers/google_sign_in_provider.h"
#include "app/providers/restore_at_start_notice.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/auth/initialized_google_sign_in.h"
#include "tests/views/sign_in_test_app.h"

namespace tovra {
namespace {

using testing::pump;
using testing::pumpUntil;

class AuthViewTest : public testing::SignInTestApp {
 protected:
  AuthViewTest() {
    screenAnalytics.onTrackScreen = [this](std::string screen) { events.push_back("screen " + screen); };
    screenAnalytics.onStartFunnel = [this](std::string funnel) { events.push_back("start " + funnel); };
    screenAnalytics.onTrackFunnelStep = [this](std::string funnel, std::string step) {
      events.push_back(funnel + ":" + step);
    };
    openApp();
    EXPECT_TRUE(waitFor("auth-view"));
  }

  std::vector<std::string> events;
};

TEST_F(AuthViewTest, SignUpModeShowsTheAgreementAndTheStricterPasswordRules) {
  EXPECT_EQ(events, (std::vector<std::string>{"screen AuthScreen", "start auth"}));
  EXPECT_TRUE(widget<Gtk::Entry>("auth-email-field").has_focus());
  EXPECT_FALSE(shown("auth-signup-agreement"));
  EXPECT_EQ(widget<Gtk::Button>("auth-mode-toggle").get_label(), "Don't have an account? Sign up");
  type("auth-password-field", "abcdef");
  EXPECT_FALSE(shown("auth-password-error"));
  screenshot("auth-sign-in");

  click("auth-mode-toggle");
  EXPECT_TRUE(shown("auth-signup-agreement"));
  EXPECT_FALSE(shown("auth-forgot-password"));
  EXPECT_EQ(widget<Gtk::Button>("auth-mode-toggle").get_label(), "Already have an account? Sign in");
  type("auth-password-field", "abcdefg");
  EXPECT_TRUE(shown("auth-password-error"));
  EXPECT_EQ(text("auth-password-error"), "Password must contain at least one uppercase letter");
  EXPECT_EQ(text("auth-signup-agreement"), "By signing up, you agree to our Terms & Conditions and Privacy Policy.");
  type("auth-email-field", "not an address");
  click("auth-submit");
  EXPECT_EQ(text("auth-email-error"), "Please enter a valid email address");
  EXPECT_TRUE(backend.requestsTo("POST", "/auth/v1/signup").empty());
  screenshot("auth-sign-up");

  click("auth-mode-toggle");
  EXPECT_FALSE(shown("auth-signup-agreement"));
}

TEST_F(AuthViewTest, ASignUpThatAwaitsConfirmationToastsAndLeavesNoQueueAndNoTracking) {
  // A backend that confirms by mail answers with the user alone, and no session starts.
  backend.script({.method = "POST", .pathPrefix = "/auth/v1/signup", .status = 200,
                  .body = R"({"id":"0b7f2c1e-55a0-4f6e-9d8e-3c1f2a4b5c6d","email":"mail@example.com",)"
                          R"("created_at":"2026-03-05T09:00:00Z"})",
                  .times = 1});
  // Something waiting in the upload queue, held back by a failing table.
  backend.script({.method = "POST", .pathPrefix = "/rest/v1/feedback_entries", .status = 503});
  runUntilComplete(AppRepository::instance().upsert(
      models::FeedbackEntry{.id = "5e0c8d1a-2b3c-4d5e-8f90-a1b2c3d4e5f6", .category = "idea", .message = "Hi"}));
  ASSERT_FALSE(runUntilComplete(AppRepository::instance().uploadQueue().jobs()).empty());

  signUp(" mail@example.com ", "Secret-123");
  ASSERT_TRUE(pumpUntil([&] { return toastMessage() == "Registration successful! Please check your email or log in."; }));
  screenshot("auth-sign-up-toast");
  // The form stays, in sign-up mode.
  EXPECT_TRUE(shown("auth-view"));
  EXPECT_FALSE(AuthView::redirectAddress().empty());
  EXPECT_EQ(widget<Gtk::Button>("auth-mode-toggle").get_label(), "Already have an account? Sign in");
  auto requests = backend.requestsTo("POST", "/auth/v1/signup");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].query.find("login-callback"), std::string::npos);

  EXPECT_TRUE(pumpUntil([&] { return runUntilComplete(AppRepository::instance().uploadQueue().jobs()).empty(); }));
  EXPECT_FALSE(container->read(trackingStateProvider));
}

// A restore that waited for its account said nothing anywhere: the user signed in with whatever account
// and never learnt that signing in with the one that restored it would apply it.
TEST_F(AuthViewTest, ARestoreWaitingForItsAccountIsToldOnTheSignInScreenForAsLongAsItWaits) {
  using Kind = PendingRestoreOutcome::Kind;
  struct Case {
    Kind notice;
    std::optional<std::string> told;
  };
  const Case cases[] = {
      {Kind::ownerUnknown,
       "A backup restore is waiting: Tovra could not read who is signed in (the keyring may be locked). Sign in to the "
       "account that asked for it, and it is restored then."},
      {Kind::awaitingOwner, "A backup restore is waiting: sign in to the account that asked for it, and it is restored then."},
      {Kind::none, std::nullopt},  // applied or discarded by a sign-in
  };
  EXPECT_FALSE(shown("auth-restore-waiting"));
  for (const Case& c : cases) {
    container->read(restoreNoticeProvider.notifier()).set(c.notice);
    pump();
    EXPECT_EQ(shown("auth-restore-waiting"), c.told.has_value()) << static_cast<int>(c.notice);
    if (c.told) EXPECT_EQ(text("auth-restore-waiting"), *c.told);
    if (c.notice == Kind::ownerUnknown) screenshot("auth-restore-waiting");
  }
}

TEST_F(AuthViewTest, ARefusedSignInShowsTheBackendTextAndTheFocusGoesBackToTheAddress) {
  backend.seedDemoAccount();
  type("auth-email-field", devbackend::kDemoEmail);
  type("auth-password-field", "wrong-password");
  widget<Gtk::Entry>("auth-password-field").grab_focus();
  widget<Gtk::Entry>("auth-password-field").activate();  // Enter submits
  ASSERT_TRUE(pumpUntil([&] { return shown("auth-form-message"); }));
  EXPECT_FALSE(text("auth-form-message").empty());
  EXPECT_NE(text("auth-form-message").find("nvalid"), std::string::npos) << text("auth-form-message");
  EXPECT_TRUE(widget<Gtk::Entry>("auth-email-field").has_focus());
  EXPECT_TRUE(widget<Gtk::Button>("auth-submit").get_sensitive());
  screenshot("auth-refused");
}

TEST_F(AuthViewTest, RecoverySendsTheResetMailAndReturnsToSignIn) {
  backend.seedDemoAccount();
  click("auth-forgot-password");
  EXPECT_FALSE(shown("auth-password-field"));
  EXPECT_TRUE(shown("auth-send-reset"));
  type("auth-email-field", devbackend::kDemoEmail);
  click("auth-send-reset");
  ASSERT_TRUE(pumpUntil([&] { return shown("auth-form-message"); }));
  EXPECT_EQ(text("auth-form-message"), "Password reset email has been sent");
  EXPECT_TRUE(shown("auth-password-field"));
  EXPECT_EQ(backend.requestsTo("POST", "/auth/v1/recover").size(), 1u);
}

TEST_F(AuthViewTest, ChoosingALanguageKeepsWhatWasTyped) {
  type("auth-email-field", "ada@example.com");
  dynamic_cast<Gtk::MenuItem*>(testing::findInAnyWindow("auth-language-de"))->activate();
  ASSERT_TRUE(pumpUntil([&] { return LocaleSettings::instance().currentLocale() == AppLocale::de; }));
  pump();
  EXPECT_EQ(preferences->getString("selected_language"), "de");
  EXPECT_EQ(widget<Gtk::Entry>("auth-email-field").get_text(), "ada@example.com");
  // The product name, the form's own texts and "Google" stay as they are.
  EXPECT_EQ(text("auth-title"), "TOVRA");
  EXPECT_EQ(widget<Gtk::Button>("auth-submit").is_visible(), true);
  EXPECT_EQ(text("auth-language-name"), "Deutsch");
  screenshot("auth-deutsch");
}

// Plays the browser: submits the backend's own sign-in page, whose redirect brings the code back to the
// app's loopback listener.
Task<void> signInInBrowser(HttpClient* http, std::string baseUrl, std::string signInUrl, std::string email) {
  std::map<std::string, std::string> query;
  for (auto& [key, value] : parseQuery(signInUrl.substr(signInUrl.find('?') + 1))) query[key] = value;
  HttpRequest request;
  request.method = "POST";
  request.url = baseUrl + "/auth/v1/authorize";
  request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  request.body = buildQuery({{"provider", query["provider"]},
                             {"redirect_to", query["redirect_to"]},
                             {"code_challenge", query["code_challenge"]},
                             {"code_challenge_method", query["code_challenge_method"]},
                             {"email", email}});
  co_await http->send(std::move(request));  // follows the redirect to the listener
}

TEST_F(AuthViewTest, TheGoogleButtonSignsInThroughTheBrowser) {
  HttpClient browser;
  SupabaseService::GoogleSignIn& seams = *container->read(googleSignInProvider);
  installGoogleSignIn(seams);
  HttpClient* http = &browser;
  const std::string baseUrl = backend.baseUrl();
  seams.openUrl = [http, baseUrl](std::string url) -> Task<bool> {
    spawn(signInInBrowser(http, baseUrl, std::move(url), "gina@example.com"), "test-browser");
    co_return true;
  };
  click("auth-google-button");
  // The session begins: the root view's listener moves on to the first-run flow.
  ASSERT_TRUE(waitFor("onboarding-view", std::chrono::seconds(20)));
  EXPECT_TRUE(backend.userIdForEmail("gina@example.com").has_value());
  EXPECT_TRUE(toastMessage().empty());
}

TEST_F(AuthViewTest, AFailedGoogleSignInShowsAnErrorToast) {
  container->read(googleSignInProvider)->browserSignIn = [](BackendAuth&, SupabaseService::UrlOpener) -> Task<bool> {
    throw std::runtime_error("code exchange refused");
    co_return false;
  };
  click("auth-google-button");
  ASSERT_TRUE(pumpUntil([&] { return !toastMessage().empty(); }));
  EXPECT_EQ(toastMessage(), "Google Sign-In failed: code exchange refused");
  EXPECT_EQ(events.back(), "auth:google_signin_selected");
  screenshot("auth-google-failed");
}

}  // namespace
}  // namespace tovra
