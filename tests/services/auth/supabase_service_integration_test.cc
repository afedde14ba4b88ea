// SupabaseService against the development backend: the user's preferences row, Google sign-in's
// fallback, and the authentication events.
#include "app/services/auth/supabase_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/platform/backend/backend_errors.h"
#include "tests/support/dev_backend_fixture.h"
#include "tests/support/log_capture.h"

namespace tovra {
namespace {

using Json = nlohmann::ordered_json;
using testing::LogCapture;

class SupabaseServiceTest : public testing::DevBackendFixture {
 protected:
  SupabaseServiceTest() { runUntilComplete(client->auth().initialize()); }

  std::string signUp() { return testing::signUpAccount(client->auth()).user.id; }

  std::unique_ptr<BackendClient> client = std::make_unique<BackendClient>(testing::testClientOptions(backend), sender, credentials);
  std::shared_ptr<SupabaseService::GoogleSignIn> googleSignIn = std::make_shared<SupabaseService::GoogleSignIn>();
  std::unique_ptr<SupabaseService> service;
  SupabaseService& supabase() {
    if (!service) service = std::make_unique<SupabaseService>(*client, googleSignIn);
    return *service;
  }
};

TEST_F(SupabaseServiceTest, UserPreferencesAreUpsertedWithTheUserAndAUtcTimeStamp) {
  const std::string user = signUp();
  runUntilComplete(supabase().upsertUserPreferences({{"data_storage_preference", "offline_only"}, {"ai_mail_summary_enabled", false}}));

  auto posts = backend.requestsTo("POST", "/rest/v1/user_preferences");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_NE(posts[0].query.find("on_conflict=user_id"), std::string::npos);
  EXPECT_EQ(posts[0].body, R"({"user_id":")" + user +
                               R"(","data_storage_preference":"offline_only","ai_mail_summary_enabled":false,"updated_at":"2023-11-14T22:13:20.000Z"})");

  // A later write merges into the same row.
  runUntilComplete(supabase().upsertUserPreferences({{"timezone", "Europe/Berlin"}}));
  auto rows = backend.tableRows("user_preferences");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["data_storage_preference"], "offline_only");
  EXPECT_EQ(rows[0]["timezone"], "Europe/Berlin");
}

TEST_F(SupabaseServiceTest, WithoutAUserNothingIsSent) {
  runUntilComplete(supabase().upsertUserPreferences({{"timezone", "Europe/Berlin"}}));
  EXPECT_TRUE(backend.requestsTo("POST", "/rest/v1/user_preferences").empty());
  EXPECT_FALSE(supabase().currentUser());
}

TEST_F(SupabaseServiceTest, AFailedUpsertReachesTheCaller) {
  signUp();
  backend.script({"POST", "/rest/v1/user_preferences", 500, R"({"message":"boom"})", 1});
  EXPECT_THROW(runUntilComplete(supabase().upsertUserPreferences({{"timezone", "UTC"}})), RestError);
}

struct GoogleCalls {
  int browser = 0;
  BackendAuth* auth = nullptr;
  std::vector<std::string> opened;
};

Task<void> failWith(std::string text) {
  throw std::runtime_error(text);
  co_return;
}

Task<bool> fakeBrowserSignIn(GoogleCalls* calls, BackendAuth* auth, SupabaseService::UrlOpener opener) {
  calls->browser += 1;
  calls->auth = auth;
  co_return co_await opener("http://127.0.0.1:1/auth/v1/authorize?provider=google");
}

TEST_F(SupabaseServiceTest, GoogleSignInFallsBackToTheBrowserUnlessCancelled) {
  struct Case {
    std::optional<std::string> nativeError;  // none: the platform default
    bool browser;
  };
  const Case cases[] = {
      {std::nullopt, true},
      {"PlatformException(sign_in_failed)", true},
      {"Sign in Cancelled by the user", false},
      {"CANCELED", false},
  };
  for (const auto& c : cases) {
    GoogleCalls calls;
    auto& seams = *googleSignIn;
    seams = {};
    if (c.nativeError) seams.nativeSignIn = [text = *c.nativeError] { return failWith(text); };
    seams.browserSignIn = [&calls](BackendAuth& auth, SupabaseService::UrlOpener opener) {
      return fakeBrowserSignIn(&calls, &auth, std::move(opener));
    };
    seams.openUrl = [&calls](std::string url) {
      calls.opened.push_back(url);
      return ready(true);
    };
    LogCapture log;
    runUntilComplete(supabase().signInWithGoogle());
    const std::string name = c.nativeError.value_or("(platform)");
    EXPECT_EQ(calls.browser, c.browser ? 1 : 0) << name;
    EXPECT_EQ(calls.opened.size(), c.browser ? 1u : 0u) << name;
    if (c.browser) {
      EXPECT_EQ(calls.auth, &client->auth()) << name;
    }
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines[0].rfind("[SupabaseService] Native Google Sign-In failed | ", 0), 0u) << name;
    const bool announcedFallback =
        std::find(log.lines.begin(), log.lines.end(), "[SupabaseService] Falling back to OAuth Google Sign-In via browser...") !=
        log.lines.end();
    EXPECT_EQ(announcedFallback, c.browser) << name;
  }
}

TEST_F(SupabaseServiceTest, AFailingBrowserSignInReachesTheCaller) {
  googleSignIn->browserSignIn = [](BackendAuth&, SupabaseService::UrlOpener) -> Task<bool> {
    return [](std::string text) -> Task<bool> {
      throw std::runtime_error(text);
      co_return false;
    }("listener failed");
  };
  EXPECT_THROW(runUntilComplete(supabase().signInWithGoogle()), std::runtime_error);
}

TEST_F(SupabaseServiceTest, ListenersGetTheCurrentStateFirstThenLaterEvents) {
  std::vector<AuthChangeEvent> events;
  auto subscription = supabase().authStateChanges([&events](const AuthState& state) { events.push_back(state.event); });
  signUp();
  runUntilComplete(supabase().signOut());
  EXPECT_EQ(events, (std::vector<AuthChangeEvent>{AuthChangeEvent::initialSession, AuthChangeEvent::signedIn,
                                                  AuthChangeEvent::signedOut}));
  EXPECT_FALSE(supabase().currentUser());
}

}  // namespace
}  // namespace tovra
