#include "app/platform/backend/auth_session.h"

#include <gtest/gtest.h>

#include "app/core/async/virtual_scheduler.h"

namespace tovra {
namespace {

using Json = nlohmann::ordered_json;

const Json kUser = {{"id", "u-1"},
                    {"email", "ann@example.com"},
                    {"created_at", "2026-03-01T08:00:00.000Z"},
                    {"last_sign_in_at", "2026-03-01T08:00:00.000Z"},
                    {"app_metadata", {{"provider", "email"}}},
                    {"user_metadata", Json::object()}};

TEST(Session, ReadsTheTokenAnswerAndSurvivesARoundTrip) {
  VirtualScheduler clock(1'000'000'000'000'000);
  ScopedScheduler scoped(clock);
  Json answer = {{"access_token", "a"}, {"token_type", "bearer"}, {"expires_in", 3600}, {"refresh_token", "r"}, {"user", kUser}};
  Session session = Session::fromJson(answer);
  EXPECT_EQ(session.expiresAt, 1'000'000'000 + 3600);  // now + expires_in when expires_at is missing
  EXPECT_EQ(session.user.appMetadata["provider"], "email");

  Session again = Session::fromJson(session.toJson());
  EXPECT_EQ(again.accessToken, "a");
  EXPECT_EQ(again.refreshToken, "r");
  EXPECT_EQ(again.expiresAt, session.expiresAt);
  EXPECT_EQ(again.user, session.user);
}

TEST(Session, RefusesAnswersWithoutTokensOrUser) {
  const Json cases[] = {
      Json{{"refresh_token", "r"}, {"user", kUser}},
      Json{{"access_token", "a"}, {"user", kUser}},
      Json{{"access_token", "a"}, {"refresh_token", "r"}},
      Json{{"access_token", "a"}, {"refresh_token", "r"}, {"user", {{"email", "x"}}}},
      Json::array(),
  };
  for (const auto& c : cases) EXPECT_THROW(Session::fromJson(c), std::invalid_argument) << c.dump();
}

TEST(Session, ExpiresWithinComparesWithTheSchedulersClock) {
  VirtualScheduler clock(1'000'000'000'000'000);
  ScopedScheduler scoped(clock);
  Session session;
  session.expiresAt = 1'000'000'000 + 60;
  struct Case {
    int marginSeconds;
    bool want;
  };
  for (const Case c : {Case{30, false}, Case{59, false}, Case{60, true}, Case{90, true}})
    EXPECT_EQ(session.expiresWithin(std::chrono::seconds(c.marginSeconds)), c.want) << c.marginSeconds;
}

}  // namespace
}  // namespace tovra
