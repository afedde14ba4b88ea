// The Google Calendar accounts against a stand-in Google (API and token hosts), on virtual time in
// Europe/Berlin: the day cache, the calendar and event pages, and what each refresh outcome does to the
// account.
#include "app/services/integrations/google_calendar_multi_account_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/capture_failure.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/spawn.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/async/when_all.h"
#include "app/core/http/http_client.h"
#include "app/core/http/url.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/integrations/calendar_integration_exception.h"
#include "app/services/integrations/google_account_store.h"
#include "app/services/integrations/integration_revocations.h"
#include "tests/support/async_helpers.h"
#include "tests/support/fake_credential_store.h"
#include "tests/support/held_remove_credential_store.h"
#include "tests/support/log_capture.h"
#include "tests/support/rotating_token_endpoint.h"
#include "tests/support/stand_in_server.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using models::ExternalCalendarEvent;
using testing::StandInServer;
using Type = CalendarIntegrationErrorType;

constexpr const char* kCalendarList = "/calendar/v3/users/me/calendarList";
constexpr const char* kPrimaryEvents = "/calendar/v3/calendars/ada@example.com/events";

// A closed port: what a token host that cannot be reached looks like.
std::string unreachableHost() {
  LoopbackServer probe;
  return "http://127.0.0.1:" + std::to_string(probe.port());
}

class GoogleCalendarServiceTest : public ::testing::Test {
 protected:
  GoogleCalendarMultiAccountService& service(std::optional<std::string> oauthHost = std::nullopt) {
    _service = std::make_unique<GoogleCalendarMultiAccountService>(
        store, GoogleOAuthClient{"client-id", "client-secret", google.baseUrl(), oauthHost.value_or(google.baseUrl())},
        GoogleCalendarMultiAccountService::Hosts{google.baseUrl()}, http, &revocations);
    return *_service;
  }

  void selectPrimaryCalendar() {
    google.on("GET", kCalendarList, [](const LoopbackRequest&) {
      return LoopbackResponse::json(
          200, R"({"items":[{"id":"ada@example.com","selected":true,"backgroundColor":"#123456"},)"
               R"({"id":"holidays","selected":false},{"id":"other"}]})");
    });
  }

  void answerEvents(std::string body) {
    google.on("GET", kPrimaryEvents, [body](const LoopbackRequest&) { return LoopbackResponse::json(200, body); });
  }

  std::vector<ExternalCalendarEvent> fetch(const DateTime& date) {
    return runUntilComplete(_service->fetchEventsForDay(accountId, date));
  }

  testing::ScopedTimeZone zone{"Europe/Berlin"};
  VirtualScheduler scheduler{DateTime::utc(2024, 3, 10, 8).microsecondsSinceEpoch()};
  ScopedScheduler scoped{scheduler};
  testing::LogCapture log;
  testing::TempDir dir;
  std::unique_ptr<PreferencesStore> preferences = PreferencesStore::open(dir / "preferences.json");
  std::shared_ptr<testing::FakeCredentialStore> credentials = std::make_shared<testing::FakeCredentialStore>();
  GoogleAccountStore store{*preferences, credentials};
  StandInServer google;
  std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
  IntegrationRevocations revocations;
  std::vector<IntegrationRevocation> heard;
  Stream<IntegrationRevocation>::Subscription listening =
      revocations.listen([this](const IntegrationRevocation& r) { heard.push_back(r); });
  std::string accountId =
      runUntilComplete(store.addAccount("ya29.stored", "ada@example.com", 3600, std::string("1//refresh"))).id;
  std::unique_ptr<GoogleCalendarMultiAccountService> _service;
};

TEST_F(GoogleCalendarServiceTest, ADayIsReadFromSelectedCalendarsPageByPageAndKeptFor300Seconds) {
  service();
  selectPrimaryCalendar();
  google.on("GET", kPrimaryEvents, [](const LoopbackRequest& request) {
    if (!request.queryValue("pageToken"))
      return LoopbackResponse::json(
          200, R"({"items":[)"
               R"({"id":"late","summary":"Late","start":{"dateTime":"2024-03-10T15:00:00+01:00"},"end":{"dateTime":"2024-03-10T16:00:00+01:00"}},)"
               R"({"id":"gone","status":"cancelled","start":{"dateTime":"2024-03-10T09:00:00+01:00"},"end":{"dateTime":"2024-03-10T10:00:00+01:00"}},)"
               R"({"id":"night","start":{"dateTime":"2024-03-09T23:00:00+01:00"},"end":{"dateTime":"2024-03-10T01:00:00+01:00"}},)"
               R"({"id":"tomorrow","start":{"dateTime":"2024-03-11T00:00:00+01:00"},"end":{"dateTime":"2024-03-11T01:00:00+01:00"}}],)"
               R"("nextPageToken":"p 2"})");
    return LoopbackResponse::json(
        200, R"({"items":[{"id":"day","start":{"date":"2024-03-10"},"end":{"date":"2024-03-11"}}]})");
  });

  const std::vector<ExternalCalendarEvent> events = fetch(DateTime::local(2024, 3, 10, 13));
  std::vector<std::string> ids;
  for (const auto& event : events) ids.push_back(event.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"night", "day", "late"})) << "cancelled and next-day items are left out";
  EXPECT_EQ(events[2].colorHex, "#123456");

  const auto pages = google.requestsTo("GET", kPrimaryEvents);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].rawQuery,
            "timeMin=2024-03-09T23%3A00%3A00.000Z&timeMax=2024-03-10T23%3A00%3A00.000Z&singleEvents=true"
            "&orderBy=startTime&maxResults=250");
  EXPECT_EQ(pages[1].rawQuery, pages[0].rawQuery + "&pageToken=p%202");
  EXPECT_EQ(pages[0].header("Authorization"), "Bearer ya29.stored");
  EXPECT_EQ(google.requestsTo("GET", kCalendarList)[0].rawQuery, "");

  const std::size_t sent = google.requests().size();
  scheduler.advance(std::chrono::seconds(299));
  EXPECT_EQ(fetch(DateTime::local(2024, 3, 10, 20)), events);
  EXPECT_EQ(google.requests().size(), sent) << "answered from the cache";
  scheduler.advance(std::chrono::seconds(1));
  fetch(DateTime::local(2024, 3, 10));
  EXPECT_EQ(google.requests().size(), 2 * sent) << "an answer 300 s old is fetched again";
}

// A day the clocks change on is asked for and kept from its midnight to the next: 25 Oct's last hour
// is shown, and 29 Mar (23 hours) and Lord Howe's 4 Oct (23.5 hours) do not take in the next day.
TEST_F(GoogleCalendarServiceTest, AClockChangeDayIsReadToTheNextLocalMidnight) {
  service();
  selectPrimaryCalendar();
  answerEvents(
      R"({"items":[)"
      R"({"id":"berlin-late","start":{"dateTime":"2026-10-25T23:15:00+01:00"},"end":{"dateTime":"2026-10-25T23:45:00+01:00"}},)"
      R"({"id":"berlin-30-mar","start":{"date":"2026-03-30"},"end":{"date":"2026-03-31"}},)"
      R"({"id":"berlin-29-mar","start":{"dateTime":"2026-03-29T23:00:00+02:00"},"end":{"dateTime":"2026-03-29T23:30:00+02:00"}},)"
      R"({"id":"howe-early","start":{"dateTime":"2026-10-05T00:10:00+11:00"},"end":{"dateTime":"2026-10-05T00:20:00+11:00"}},)"
      R"({"id":"howe-4-oct","start":{"dateTime":"2026-10-04T23:50:00+11:00"},"end":{"dateTime":"2026-10-04T23:55:00+11:00"}}]})");
  struct Case {
    const char* zone;
    int month, day;
    const char* wantQuery;
    std::vector<std::string> wantIds;
  };
  const Case cases[] = {
      {"Europe/Berlin", 10, 25, "timeMin=2026-10-24T22%3A00%3A00.000Z&timeMax=2026-10-25T23%3A00%3A00.000Z",
       {"berlin-late"}},
      {"Europe/Berlin", 3, 29, "timeMin=2026-03-28T23%3A00%3A00.000Z&timeMax=2026-03-29T22%3A00%3A00.000Z",
       {"berlin-29-mar"}},
      {"Australia/Lord_Howe", 10, 4, "timeMin=2026-10-03T13%3A30%3A00.000Z&timeMax=2026-10-04T13%3A00%3A00.000Z",
       {"howe-4-oct"}},
  };
  for (const Case& c : cases) {
    testing::ScopedTimeZone dayZone(c.zone);
    google.clearRequests();
    std::vector<std::string> ids;
    for (const auto& event : fetch(DateTime::local(2026, c.month, c.day, 12))) ids.push_back(event.id);
    EXPECT_EQ(ids, c.wantIds) << c.zone << " " << c.day;
    const auto pages = google.requestsTo("GET", kPrimaryEvents);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].rawQuery.substr(0, pages[0].rawQuery.find("&singleEvents")), c.wantQuery) << c.zone << " " << c.day;
  }
}

TEST_F(GoogleCalendarServiceTest, NoSelectedCalendarGivesAnEmptyDayThatIsCachedToo) {
  service();
  google.on("GET", kCalendarList,
            [](const LoopbackRequest&) { return LoopbackResponse::json(200, R"({"items":[{"id":"x"}]})"); });
  EXPECT_TRUE(fetch(DateTime::local(2024, 3, 10)).empty());
  EXPECT_TRUE(fetch(DateTime::local(2024, 3, 10)).empty());
  EXPECT_EQ(google.requests().size(), 1u);
}

TEST_F(GoogleCalendarServiceTest, OnlyARefusedGrantForgetsTheAccount) {
  struct Case {
    const char* name;
    std::optional<LoopbackResponse> refresh;  // none: the token host cannot be reached
    bool storedRefreshToken;
    std::optional<LoopbackResponse> retry;
    std::optional<Type> type;  // none: the day comes back
    std::string message;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"refreshed and retried", LoopbackResponse::json(200, R"({"access_token":"ya29.new","expires_in":3599})"), true,
       LoopbackResponse::json(200, R"({"items":[]})"), std::nullopt, "", true},
      {"grant refused", LoopbackResponse::json(400, R"({"error":"invalid_grant"})"), true, std::nullopt,
       Type::unauthorized, "Google Calendar authorization was revoked", false},
      {"token host down", LoopbackResponse::json(503, "{}"), true, std::nullopt, Type::api,
       "Google Calendar API error 503", true},
      {"token host unreachable", std::nullopt, true, std::nullopt, Type::offline, "", true},
      {"fresh token refused too", LoopbackResponse::json(200, R"({"access_token":"ya29.new"})"), true,
       LoopbackResponse::json(401, "{}"), Type::api, "Google Calendar API error 401", true},
      {"no refresh token", std::nullopt, false, std::nullopt, Type::unauthorized,
       "Google Calendar account is not connected", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    google.clearRequests();
    heard.clear();
    accountId = runUntilComplete(store.addAccount("ya29.stored", "ada@example.com", 3600,
                                                  c.storedRefreshToken ? std::optional<std::string>("1//refresh")
                                                                       : std::nullopt))
                    .id;
    service(c.refresh || !c.storedRefreshToken ? std::nullopt : std::optional(unreachableHost()));
    google.enqueue("GET", kCalendarList, LoopbackResponse::json(401, "{}"));
    if (c.refresh) google.enqueue("POST", "/token", *c.refresh);
    if (c.retry) google.enqueue("GET", kCalendarList, *c.retry);

    const auto failure = testing::thrown<CalendarIntegrationException>(
        _service->fetchEventsForDay(accountId, DateTime::local(2024, 3, 10)));
    ASSERT_EQ(failure.has_value(), c.type.has_value());
    if (failure) {
      EXPECT_EQ(failure->type(), *c.type);
      if (!c.message.empty()) EXPECT_EQ(std::string(failure->what()), c.message);
    }
    bool listed = false;
    for (const auto& account : store.listAccounts()) listed = listed || account.id == accountId;
    EXPECT_EQ(listed, c.kept);
    EXPECT_EQ(heard.size(), c.kept ? 0u : 1u);
    if (!c.kept) EXPECT_EQ(heard[0].providerId, "google_calendar");
    if (!c.kept) EXPECT_EQ(heard[0].accountId, accountId);
    if (c.retry) EXPECT_EQ(google.requestsTo("GET", kCalendarList).back().header("Authorization"), "Bearer ya29.new");
  }
  for (const auto& line : log.lines)
    for (const char* secret : {"ya29", "1//refresh", "client-secret"}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(GoogleCalendarServiceTest, AnExpiredTokenIsRefreshedBeforeTheFirstRequest) {
  service();
  scheduler.advance(std::chrono::seconds(3600));  // now equals the expiry
  google.enqueue("POST", "/token", LoopbackResponse::json(200, R"({"access_token":"ya29.new"})"));
  google.on("GET", kCalendarList, [](const LoopbackRequest&) { return LoopbackResponse::json(200, "{}"); });
  EXPECT_TRUE(fetch(DateTime::local(2024, 3, 10)).empty());
  ASSERT_EQ(google.requests().size(), 2u);
  EXPECT_EQ(google.requests()[0].path, "/token");
  EXPECT_EQ(google.requests()[1].header("Authorization"), "Bearer ya29.new");
  EXPECT_EQ(runUntilComplete(store.accessToken(accountId)), "ya29.new");
  EXPECT_EQ(runUntilComplete(store.refreshToken(accountId)), "1//refresh") << "kept when none comes back";

  // A token whose expiry is not stored is no token.
  preferences->remove("google_calendar_expires_at_" + accountId);
  scheduler.advance(std::chrono::seconds(300));
  const auto failure = testing::thrown<CalendarIntegrationException>(
      _service->fetchEventsForDay(accountId, DateTime::local(2024, 3, 10)));
  ASSERT_TRUE(failure);
  EXPECT_EQ(std::string(failure->what()), "Google Calendar account is not connected");
}

Task<void> readDay(GoogleCalendarMultiAccountService* service, std::string accountId, DateTime day, int* succeeded) {
  const Captured<std::vector<ExternalCalendarEvent>> read =
      co_await captureFailure(service->fetchEventsForDay(accountId, day));
  if (!read.failure) ++*succeeded;
}

// The week view reads seven days at once with an expired token. A refresh token sent twice is refused
// where Google rotates them: the reads must share one refresh and all read with its token.
TEST_F(GoogleCalendarServiceTest, ConcurrentReadsWithAnExpiredTokenShareOneRefresh) {
  service();
  scheduler.advance(std::chrono::seconds(3600));
  testing::RotatingTokenEndpoint tokens("1//refresh");
  tokens.serve(google, "/token");
  google.on("GET", kCalendarList, [tokens](const LoopbackRequest& request) {
    return tokens.authorizes(request) ? LoopbackResponse::json(200, "{}") : LoopbackResponse::json(401, "{}");
  });

  int succeeded = 0;
  std::vector<Task<void>> reads;
  for (int day = 11; day <= 17; ++day)
    reads.push_back(readDay(_service.get(), accountId, DateTime::local(2024, 3, day), &succeeded));
  runUntilComplete(whenAll(std::move(reads)));

  EXPECT_EQ(succeeded, 7);
  EXPECT_EQ(tokens.refreshTokensSent(), std::vector<std::string>{"1//refresh"});
  EXPECT_EQ(runUntilComplete(store.refreshToken(accountId)), tokens.refreshToken());
  EXPECT_EQ(store.listAccounts().size(), 1u);
  EXPECT_TRUE(heard.empty());
}

// The answer lands after the removal unlisted the account and removed its access token, before it
// removed the refresh token: a re-read of the keyring still finds the old refresh token there.
TEST_F(GoogleCalendarServiceTest, ARefreshAnsweredWhileTheAccountIsBeingRemovedWritesNothing) {
  auto held = std::make_shared<testing::HeldRemoveCredentialStore>("google_calendar_refresh_token_" + accountId);
  held->inner.values() = credentials->values();
  GoogleAccountStore heldStore{*preferences, held};
  GoogleCalendarMultiAccountService heldService{
      heldStore, GoogleOAuthClient{"client-id", "client-secret", google.baseUrl(), google.baseUrl()},
      GoogleCalendarMultiAccountService::Hosts{google.baseUrl()}, http, &revocations};
  ASSERT_TRUE(held->inner.values().contains("google_calendar_refresh_token_" + accountId));
  google.hang("POST", "/token");

  std::optional<TokenRefreshOutcome> refreshed;
  bool removed = false;
  auto refresh = [&]() -> Task<void> { refreshed = co_await heldService.refreshAccessToken(accountId); };
  auto remove = [&]() -> Task<void> {
    co_await heldStore.removeAccount(accountId);
    removed = true;
  };
  spawn(refresh(), "test refresh");
  while (google.requestsTo("POST", "/token").empty()) detail::pumpOnce();
  spawn(remove(), "test removal");
  ASSERT_FALSE(removed) << "the refresh token's removal is held";
  google.release("POST", "/token",
                 LoopbackResponse::json(200, R"({"access_token":"ya29.new","refresh_token":"1//new","expires_in":3599})"));
  while (!refreshed) detail::pumpOnce();
  held->held.complete();
  while (!removed) detail::pumpOnce();

  EXPECT_EQ(refreshed->kind, TokenRefreshOutcome::Kind::missing);
  EXPECT_TRUE(held->inner.values().empty()) << held->inner.values().begin()->first;
  EXPECT_FALSE(preferences->getInt("google_calendar_expires_at_" + accountId));
}

// Plays the browser: follows the consent address back to the listener with a code.
Task<std::optional<IntegrationAccount>> connectThroughBrowser(GoogleCalendarMultiAccountService* service,
                                                              std::shared_ptr<HttpClient> browser,
                                                              std::string* authorizationUrl) {
  GoogleAccountConnectionAttempt attempt = co_await service->beginConnectAccount();
  *authorizationUrl = attempt.authorizationUrl;
  QueryParameters query = parseQuery(attempt.authorizationUrl.substr(attempt.authorizationUrl.find('?') + 1));
  std::string redirect, state;
  for (const auto& [key, value] : query) {
    if (key == "redirect_uri") redirect = value;
    if (key == "state") state = value;
  }
  HttpRequest back;
  back.url = redirect + "?code=4%2F0Aauth&state=" + encodeUriComponent(state);
  co_await browser->send(std::move(back));
  co_return co_await attempt.account();
}

TEST_F(GoogleCalendarServiceTest, AConnectedAccountIsStoredUnderItsEmailOnlyWhenGoogleGivesOne) {
  struct Case {
    LoopbackResponse userInfo;
    bool stored;
  };
  const std::vector<Case> cases = {
      {LoopbackResponse::json(200, R"({"email":"bo@example.com","verified_email":true})"), true},
      {LoopbackResponse::json(200, R"({"id":"1"})"), false},
      {LoopbackResponse::json(403, R"({"email":"bo@example.com"})"), false},
  };
  service();
  for (const Case& c : cases) {
    const std::size_t before = store.listAccounts().size();
    google.enqueue("POST", "/token",
                   LoopbackResponse::json(200, R"({"access_token":"ya29.fresh","refresh_token":"1//fresh"})"));
    google.enqueue("GET", "/oauth2/v2/userinfo", c.userInfo);
    std::string address;
    const std::optional<IntegrationAccount> account =
        runUntilComplete(connectThroughBrowser(_service.get(), std::make_shared<HttpClient>(), &address));
    EXPECT_EQ(account.has_value(), c.stored);
    EXPECT_EQ(store.listAccounts().size(), before + (c.stored ? 1 : 0));
    if (account) {
      EXPECT_EQ(account->displayName, "bo@example.com");
      EXPECT_EQ(runUntilComplete(store.refreshToken(account->id)), "1//fresh");
    }
    EXPECT_NE(address.find("scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fcalendar.events+"
                           "https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fuserinfo.email"),
              std::string::npos)
        << address.substr(0, address.find('?'));
    EXPECT_EQ(google.requestsTo("GET", "/oauth2/v2/userinfo").back().header("Authorization"), "Bearer ya29.fresh");
  }
}

TEST_F(GoogleCalendarServiceTest, DisconnectRevokesWhereItCanAndForgetsTheAccountAndItsDays) {
  service();
  selectPrimaryCalendar();
  answerEvents(R"({"items":[]})");
  fetch(DateTime::local(2024, 3, 10));
  google.enqueue("POST", "/revoke", LoopbackResponse::json(500, "{}"));
  runUntilComplete(_service->disconnectAccount(accountId));
  ASSERT_EQ(google.requestsTo("POST", "/revoke").size(), 1u);
  EXPECT_EQ(google.requestsTo("POST", "/revoke")[0].body, "token=1%2F%2Frefresh");
  EXPECT_TRUE(store.listAccounts().empty()) << "a failed revoke still removes the account";
  const auto failure = testing::thrown<CalendarIntegrationException>(
      _service->fetchEventsForDay(accountId, DateTime::local(2024, 3, 10)));
  ASSERT_TRUE(failure) << "the cached day went with the account";
  EXPECT_EQ(std::string(failure->what()), "Google Calendar account is not connected");

  const std::string bare = runUntilComplete(store.addAccount("ya29.b", "bo@example.com", 3600, std::nullopt)).id;
  google.clearRequests();
  runUntilComplete(_service->disconnectAccount(bare));
  EXPECT_TRUE(google.requests().empty()) << "no refresh token, no revoke request";
  EXPECT_TRUE(store.listAccounts().empty());
}

}  // namespace
}  // namespace tovra
