// What one authentication event means: a new sign-up or a login, and what analytics hears of it.
#include "app/providers/auth_listener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/providers/analytics/app_analytics.h"

namespace tovra {
namespace {

AuthState signedIn(std::string createdAt, std::optional<std::string> lastSignInAt,
                   AuthChangeEvent event = AuthChangeEvent::signedIn) {
  Session session;
  session.accessToken = "a";
  session.refreshToken = "r";
  session.user.id = "user-1";
  session.user.createdAt = std::move(createdAt);
  session.user.lastSignInAt = std::move(lastSignInAt);
  return AuthState{event, session};
}

TEST(IsNewSignUp, CountsWholeSecondsBetweenCreationAndThisSignIn) {
  struct Case {
    const char* name;
    AuthState state;
    bool want;
  };
  const Case cases[] = {
      {"9.9 s apart: sign-up", signedIn("2026-03-05T09:00:00.000Z", "2026-03-05T09:00:09.900Z"), true},
      {"10.0 s apart: login", signedIn("2026-03-05T09:00:00.000Z", "2026-03-05T09:00:10.000Z"), false},
      {"last sign-in before creation, 9.9 s", signedIn("2026-03-05T09:00:09.900Z", "2026-03-05T09:00:00Z"), true},
      {"offsets are honoured", signedIn("2026-03-05T10:00:00+01:00", "2026-03-05T09:00:05Z"), true},
      {"equal texts, not even parsed", signedIn("not a time", "not a time"), true},
      {"no last sign-in: login", signedIn("2026-03-05T09:00:00Z", std::nullopt), false},
      {"unreadable times: login", signedIn("2026-03-05T09:00:00Z", "yesterday"), false},
      {"days apart: login", signedIn("2026-01-01T09:00:00Z", "2026-03-05T09:00:00Z"), false},
      {"initial session: never", signedIn("2026-03-05T09:00:00Z", "2026-03-05T09:00:00Z", AuthChangeEvent::initialSession), false},
      {"token refresh: never", signedIn("2026-03-05T09:00:00Z", "2026-03-05T09:00:01Z", AuthChangeEvent::tokenRefreshed), false},
  };
  for (const auto& c : cases) EXPECT_EQ(isNewSignUp(c.state), c.want) << c.name;
}

class RecordingAnalytics {
 public:
  RecordingAnalytics() {
    AppAnalytics& analytics = seam;
    analytics.onTrackLogin = [this](std::string method) { events.push_back("login " + method); };
    analytics.onTrackSignUp = [this](std::string method) { events.push_back("sign_up " + method); };
    analytics.onTrackLogout = [this] { events.push_back("logout"); };
    analytics.onAbandonFunnel = [this] { events.push_back("abandon"); };
    analytics.onCompleteFunnel = [this](std::string funnel, AppAnalytics::Properties extra) {
      events.push_back("complete " + funnel + " method=" + extra["method"]);
    };
    analytics.onSetUserContext = [this](std::optional<std::string> language, std::optional<std::string> os) -> Task<void> {
      events.push_back("context " + language.value_or("-") + " " + os.value_or("-"));
      co_return;
    };
  }
  std::vector<std::string> events;
  AppAnalytics seam;
};

TEST(ReportAuthAnalytics, SendsWhatEachEventCallsFor) {
  auto withProvider = [](AuthState state, const char* provider) {
    state.session->user.appMetadata["provider"] = provider;
    return state;
  };
  struct Case {
    const char* name;
    AuthState state;
    bool newSignUp;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"login with the account's provider", withProvider(signedIn("a", "b"), "google"), false,
       {"login google", "complete auth method=google", "context de linux"}},
      {"sign-up", withProvider(signedIn("a", "a"), "email"), true,
       {"sign_up email", "complete auth method=email", "context de linux"}},
      {"no provider in the metadata", signedIn("a", "b"), false,
       {"login unknown", "complete auth method=unknown", "context de linux"}},
      {"initial session: the context only", signedIn("a", "b", AuthChangeEvent::initialSession), false,
       {"context de linux"}},
      {"token refresh: nothing", signedIn("a", "b", AuthChangeEvent::tokenRefreshed), false, {}},
      {"a real sign-out", AuthState{AuthChangeEvent::signedOut, std::nullopt}, false, {"logout", "abandon"}},
      {"a start without a session: nothing", AuthState{AuthChangeEvent::initialSession, std::nullopt}, false, {}},
  };
  for (const auto& c : cases) {
    RecordingAnalytics analytics;
    reportAuthAnalytics(analytics.seam, c.state, c.newSignUp, "de");
    EXPECT_EQ(analytics.events, c.want) << c.name;
  }
}

}  // namespace
}  // namespace tovra
