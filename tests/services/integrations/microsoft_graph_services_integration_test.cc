// Outlook and Teams against a stand-in Microsoft (identity platform and Graph on one port), on virtual
// time in Europe/Berlin: the pasted-code sign-in, the token upkeep and the Graph pages.
#include <gtest/gtest.h>

#include <functional>
#include <map>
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
#include "app/services/integrations/integration_revocations.h"
#include "app/services/integrations/outlook_calendar_service.h"
#include "app/services/integrations/pkce_pair.h"
#include "app/services/integrations/task_import_exception.h"
#include "app/services/integrations/teams_service.h"
#include "tests/support/async_helpers.h"
#include "tests/support/fake_credential_store.h"
#include "tests/support/held_remove_credential_store.h"
#include "tests/support/log_capture.h"
#include "tests/support/rotating_token_endpoint.h"
#include "tests/support/stand_in_server.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using testing::StandInServer;

constexpr const char* kToken = "/common/oauth2/v2.0/token";
constexpr const char* kClientId = "11111111-2222-3333-4444-555555555555";

std::string unreachableHost() {
  LoopbackServer probe;
  return "http://127.0.0.1:" + std::to_string(probe.port());
}

class MicrosoftGraphTest : public ::testing::Test {
 protected:
  MicrosoftHosts hosts() const { return MicrosoftHosts{microsoft.baseUrl(), microsoft.baseUrl()}; }

  // Signs in with a pasted code; the token answer and the /me answer as given.
  template <typename Service>
  bool signIn(Service& service, std::string tokenAnswer, std::optional<std::string> me) {
    service.buildAuthorizeUrl();
    microsoft.enqueue("POST", kToken, LoopbackResponse::json(200, std::move(tokenAnswer)));
    if (me) microsoft.enqueue("GET", "/v1.0/me", LoopbackResponse::json(200, *me));
    return runUntilComplete(service.connectWithAuthorizationCode("M.C507_BAY.2.U.code"));
  }

  testing::ScopedTimeZone zone{"Europe/Berlin"};
  VirtualScheduler scheduler{DateTime::utc(2024, 3, 10, 8).microsecondsSinceEpoch()};
  ScopedScheduler scoped{scheduler};
  testing::LogCapture log;
  testing::TempDir dir;
  std::unique_ptr<PreferencesStore> preferences = PreferencesStore::open(dir / "preferences.json");
  std::shared_ptr<testing::FakeCredentialStore> credentials = std::make_shared<testing::FakeCredentialStore>();
  StandInServer microsoft;
  std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
  IntegrationRevocations revocations;
  std::vector<IntegrationRevocation> heard;
  Stream<IntegrationRevocation>::Subscription listening =
      revocations.listen([this](const IntegrationRevocation& r) { heard.push_back(r); });
  OutlookCalendarService outlook{*preferences, credentials, kClientId, hosts(), http, &revocations};
  TeamsService teams{*preferences, credentials, kClientId, hosts(), http, &revocations};
};

TEST_F(MicrosoftGraphTest, ACodeNeedsTheAddressBuiltByThisInstanceAndTheFormsAreExact) {
  EXPECT_FALSE(runUntilComplete(outlook.connectWithAuthorizationCode("code")));
  EXPECT_FALSE(runUntilComplete(outlook.connect()));
  EXPECT_TRUE(microsoft.requests().empty()) << "no address built yet: no request";

  const std::string address = outlook.buildAuthorizeUrl();
  const std::string redirect = microsoft.baseUrl() + "/common/oauth2/nativeclient";
  const std::size_t mark = address.find('?');
  ASSERT_NE(mark, std::string::npos);
  EXPECT_EQ(address.substr(0, mark), microsoft.baseUrl() + "/common/oauth2/v2.0/authorize");
  const QueryParameters query = parseQuery(address.substr(mark + 1));
  ASSERT_EQ(query.size(), 7u);
  const std::vector<std::string> names = {"client_id", "response_type", "redirect_uri", "response_mode",
                                          "scope", "code_challenge", "code_challenge_method"};
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(query[i].first, names[i]);
  EXPECT_EQ(query[0].second, kClientId);
  EXPECT_EQ(query[2].second, redirect);
  EXPECT_EQ(query[4].second, "offline_access Calendars.ReadWrite");
  EXPECT_NE(address.find("scope=offline_access+Calendars.ReadWrite"), std::string::npos) << "form-encoded";
  EXPECT_EQ(query[6].second, "S256");
  EXPECT_FALSE(runUntilComplete(teams.connectWithAuthorizationCode("code"))) << "the verifier is per instance";

  microsoft.enqueue("POST", kToken, LoopbackResponse::json(400, R"({"error":"invalid_grant"})"));
  EXPECT_FALSE(runUntilComplete(outlook.connectWithAuthorizationCode("M.code/1")));
  const auto sent = microsoft.requestsTo("POST", kToken);
  ASSERT_EQ(sent.size(), 1u);
  const QueryParameters form = parseQuery(sent[0].body);
  ASSERT_EQ(form.size(), 5u);
  EXPECT_EQ(form[0], (std::pair<std::string, std::string>{"client_id", kClientId}));
  EXPECT_EQ(form[1], (std::pair<std::string, std::string>{"grant_type", "authorization_code"}));
  EXPECT_EQ(form[2], (std::pair<std::string, std::string>{"code", "M.code/1"}));
  EXPECT_EQ(form[3], (std::pair<std::string, std::string>{"redirect_uri", redirect}));
  EXPECT_EQ(form[4].first, "code_verifier");
  EXPECT_EQ(PkcePair::codeChallengeFor(form[4].second), query[5].second);
  EXPECT_FALSE(runUntilComplete(outlook.isConnected()));

  OutlookCalendarService unconfigured{*preferences, credentials, "", hosts(), http};
  unconfigured.buildAuthorizeUrl();
  microsoft.clearRequests();
  EXPECT_FALSE(runUntilComplete(unconfigured.connectWithAuthorizationCode("code")));
  EXPECT_TRUE(microsoft.requests().empty()) << "no client id: no request";
}

TEST_F(MicrosoftGraphTest, ConnectingStoresTokensAndTheAccountFoundOrNot) {
  EXPECT_TRUE(signIn(outlook, R"({"access_token":"eyJ0.outlook","refresh_token":"M.R3_outlook"})",
                     R"({"userPrincipalName":"ada@contoso.example","mail":null})"));
  EXPECT_EQ(outlook.connectedAccountEmail(), "ada@contoso.example") << "no mail: the principal name";
  EXPECT_EQ(credentials->values().at("outlook_access_token"), "eyJ0.outlook");
  EXPECT_EQ(credentials->values().at("outlook_refresh_token"), "M.R3_outlook");
  EXPECT_EQ(preferences->getInt("outlook_expires_at"), DateTime::now().millisecondsSinceEpoch() + 3'600'000)
      << "no expires_in: one hour";
  EXPECT_EQ(microsoft.requestsTo("GET", "/v1.0/me")[0].header("Authorization"), "Bearer eyJ0.outlook");
  EXPECT_TRUE(runUntilComplete(outlook.isConnected()));

  TeamsService offline{*preferences, credentials, kClientId, MicrosoftHosts{microsoft.baseUrl(), unreachableHost()},
                       http};
  EXPECT_TRUE(signIn(offline, R"({"access_token":"eyJ0.teams","refresh_token":"M.R3_teams","expires_in":60})",
                     std::nullopt))
      << "a name lookup that cannot reach Graph does not undo the connection";
  EXPECT_EQ(offline.connectedAccountName(), std::nullopt);
  EXPECT_TRUE(runUntilComplete(offline.isConnected()));

  runUntilComplete(outlook.disconnect());
  EXPECT_FALSE(runUntilComplete(outlook.isConnected()));
  EXPECT_FALSE(preferences->containsKey("outlook_email"));
  EXPECT_FALSE(preferences->containsKey("outlook_expires_at"));
  EXPECT_FALSE(credentials->values().contains("outlook_access_token"));
}

TEST_F(MicrosoftGraphTest, TheTokenIsRefreshedAtItsExpiryAndADayIsReadAcrossPages) {
  ASSERT_TRUE(signIn(outlook, R"({"access_token":"eyJ0.old","refresh_token":"M.R3_keep","expires_in":600})",
                     R"({"mail":"ada@contoso.example"})"));
  scheduler.advance(std::chrono::seconds(600));  // now equals the expiry
  microsoft.clearRequests();
  microsoft.enqueue("POST", kToken, LoopbackResponse::json(200, R"({"access_token":"eyJ0.new","expires_in":3599})"));
  const std::string base = microsoft.baseUrl();
  microsoft.on("GET", "/v1.0/me/calendarView", [base](const LoopbackRequest& request) {
    nlohmann::json page = {{"value", nlohmann::json::array()}};
    const bool first = !request.queryValue("$skip");
    for (int i = 0; i < (first ? 50 : 1); ++i)
      page["value"].push_back({{"id", "e" + std::to_string(first ? 50 - i : 99)},
                               {"start", {{"dateTime", "2024-03-10T" + std::to_string(10 + i % 10) + ":00:00.0000000"}}},
                               {"end", {{"dateTime", "2024-03-10T20:00:00.0000000"}}}});
    if (first) page["@odata.nextLink"] = base + "/v1.0/me/calendarView?$skip=50";
    return LoopbackResponse::json(200, page.dump());
  });

  const auto events = runUntilComplete(outlook.fetchEventsForDay(DateTime::local(2024, 3, 10, 12)));
  EXPECT_EQ(events.size(), 51u);
  for (std::size_t i = 1; i < events.size(); ++i) EXPECT_LE(events[i - 1].start, events[i].start);

  const auto& sent = microsoft.requests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].path, kToken) << "refreshed before the first read";
  EXPECT_EQ(sent[0].body, "client_id=" + std::string(kClientId) +
                              "&grant_type=refresh_token&refresh_token=M.R3_keep&scope=offline_access+Calendars.ReadWrite");
  EXPECT_EQ(sent[1].header("Authorization"), "Bearer eyJ0.new");
  EXPECT_EQ(sent[1].header("Prefer"), "outlook.timezone=\"UTC\"");
  EXPECT_EQ(sent[1].query, (QueryParameters{{"startDateTime", "2024-03-09T23:00:00.000Z"},
                                            {"endDateTime", "2024-03-10T23:00:00.000Z"},
                                            {"$orderby", "start/dateTime"},
                                            {"$top", "50"}}));
  EXPECT_EQ(sent[2].rawQuery, "$skip=50") << "the next link is read as it is";
  EXPECT_EQ(credentials->values().at("outlook_refresh_token"), "M.R3_keep") << "no refresh token in the answer";
  EXPECT_EQ(preferences->getInt("outlook_expires_at"), DateTime::now().millisecondsSinceEpoch() + 3'599'000);
}

// A day the clocks change on is asked for and kept from its midnight to the next.
TEST_F(MicrosoftGraphTest, AClockChangeDayIsReadToTheNextLocalMidnight) {
  ASSERT_TRUE(signIn(outlook, R"({"access_token":"eyJ0.a","refresh_token":"M.R3_a","expires_in":3600})", std::nullopt));
  microsoft.on("GET", "/v1.0/me/calendarView", [](const LoopbackRequest&) {
    return LoopbackResponse::json(
        200, R"({"value":[)"
             R"({"id":"25-oct-late","start":{"dateTime":"2026-10-25T22:15:00.0000000"},"end":{"dateTime":"2026-10-25T22:45:00.0000000"}},)"
             R"({"id":"30-mar-early","start":{"dateTime":"2026-03-29T22:30:00.0000000"},"end":{"dateTime":"2026-03-29T22:45:00.0000000"}}]})");
  });
  struct Case {
    int month, day;
    const char* wantStart;
    const char* wantEnd;
    std::vector<std::string> wantIds;
  };
  const Case cases[] = {
      {10, 25, "2026-10-24T22:00:00.000Z", "2026-10-25T23:00:00.000Z", {"25-oct-late"}},
      {3, 29, "2026-03-28T23:00:00.000Z", "2026-03-29T22:00:00.000Z", {}},
  };
  for (const Case& c : cases) {
    microsoft.clearRequests();
    std::vector<std::string> ids;
    for (const auto& event : runUntilComplete(outlook.fetchEventsForDay(DateTime::local(2026, c.month, c.day, 12))))
      ids.push_back(event.id);
    EXPECT_EQ(ids, c.wantIds) << c.day;
    const auto reads = microsoft.requestsTo("GET", "/v1.0/me/calendarView");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].queryValue("startDateTime"), c.wantStart);
    EXPECT_EQ(reads[0].queryValue("endDateTime"), c.wantEnd);
  }
}

// A disconnect (or a new sign-in) while the token endpoint is answering: the late answer must not
// connect the account again nor replace the newer tokens.
TEST_F(MicrosoftGraphTest, ARefreshAnsweredAfterADisconnectStoresNothing) {
  enum class Meanwhile { nothing, disconnect, signInAnew };
  const struct {
    const char* what;
    Meanwhile meanwhile;
    std::optional<std::string> accessAfter;
    std::optional<std::string> refreshAfter;
  } cases[] = {
      {"nothing happened meanwhile", Meanwhile::nothing, "eyJ0.new", "M.R3_new"},
      {"disconnected meanwhile", Meanwhile::disconnect, std::nullopt, std::nullopt},
      {"signed in anew meanwhile", Meanwhile::signInAnew, "eyJ0.other", "M.R3_other"},
  };
  ASSERT_TRUE(signIn(outlook, R"({"access_token":"eyJ0.old","refresh_token":"M.R3_old","expires_in":600})",
                     R"({"mail":"ada@contoso.example"})"));
  Meanwhile meanwhile = Meanwhile::nothing;
  auto& values = credentials->values();
  microsoft.on("POST", kToken, [&](const LoopbackRequest&) {
    if (meanwhile == Meanwhile::disconnect) {
      values.erase("outlook_refresh_token");
      values.erase("outlook_access_token");
    } else if (meanwhile == Meanwhile::signInAnew) {
      values["outlook_refresh_token"] = "M.R3_other";
      values["outlook_access_token"] = "eyJ0.other";
    }
    return LoopbackResponse::json(200, R"({"access_token":"eyJ0.new","refresh_token":"M.R3_new","expires_in":3599})");
  });
  auto valueOf = [&](const char* key) {
    const auto found = values.find(key);
    return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
  };
  for (const auto& c : cases) {
    values["outlook_refresh_token"] = "M.R3_old";
    values["outlook_access_token"] = "eyJ0.old";
    meanwhile = c.meanwhile;
    const TokenRefreshOutcome outcome = runUntilComplete(outlook.graph().refreshAccessToken());
    EXPECT_EQ(outcome.kind == TokenRefreshOutcome::Kind::token, c.meanwhile == Meanwhile::nothing) << c.what;
    EXPECT_EQ(valueOf("outlook_access_token"), c.accessAfter) << c.what;
    EXPECT_EQ(valueOf("outlook_refresh_token"), c.refreshAfter) << c.what;
  }
}

// The answer lands after the disconnect removed the access token and before it removed the refresh
// token: a re-read of the keyring still finds the old refresh token there.
TEST_F(MicrosoftGraphTest, ARefreshAnsweredWhileADisconnectIsRemovingTheTokensWritesNothing) {
  auto store = std::make_shared<testing::HeldRemoveCredentialStore>("outlook_refresh_token");
  OutlookCalendarService service{*preferences, store, kClientId, hosts(), http, &revocations};
  store->inner.values()["outlook_access_token"] = "eyJ0.old";
  store->inner.values()["outlook_refresh_token"] = "M.R3_old";
  preferences->setInt("outlook_expires_at", DateTime::now().millisecondsSinceEpoch());
  microsoft.hang("POST", kToken);

  std::optional<TokenRefreshOutcome> refreshed;
  bool disconnected = false;
  auto refresh = [&]() -> Task<void> { refreshed = co_await service.graph().refreshAccessToken(); };
  auto disconnect = [&]() -> Task<void> {
    co_await service.graph().disconnect();
    disconnected = true;
  };
  spawn(refresh(), "test refresh");
  while (microsoft.requestsTo("POST", kToken).empty()) detail::pumpOnce();
  spawn(disconnect(), "test disconnect");
  ASSERT_FALSE(store->inner.values().contains("outlook_access_token"));
  ASSERT_TRUE(store->inner.values().contains("outlook_refresh_token"));
  microsoft.release("POST", kToken,
                    LoopbackResponse::json(200, R"({"access_token":"eyJ0.new","refresh_token":"M.R3_new","expires_in":3599})"));
  while (!refreshed) detail::pumpOnce();
  store->held.complete();
  while (!disconnected) detail::pumpOnce();

  EXPECT_EQ(refreshed->kind, TokenRefreshOutcome::Kind::missing);
  EXPECT_TRUE(store->inner.values().empty()) << store->inner.values().begin()->first;
  EXPECT_FALSE(preferences->getInt("outlook_expires_at"));
}

Task<void> countSuccess(Task<void> read, int* succeeded) {
  const std::exception_ptr failure = co_await captureFailure(std::move(read));
  if (!failure) ++*succeeded;
}

Task<void> readDay(OutlookCalendarService* service, DateTime day) { co_await service->fetchEventsForDay(day); }
Task<void> readChats(TeamsService* service) { co_await service->fetchImportableCards(); }

// The week view reads seven days at once with an expired token. The service rotates refresh tokens, so a
// refresh token sent twice is refused: the reads must share one refresh and all read with its token.
TEST_F(MicrosoftGraphTest, ConcurrentReadsWithAnExpiredTokenShareOneRefresh) {
  const struct {
    const char* integration;
    const char* path;
    std::function<Task<void>(int)> read;
  } cases[] = {
      {"outlook", "/v1.0/me/calendarView",
       [this](int i) { return readDay(&outlook, DateTime::local(2024, 3, 11 + i, 12)); }},
      {"teams", "/v1.0/me/chats", [this](int) { return readChats(&teams); }},
  };
  for (const auto& c : cases) {
    const std::string prefix = c.integration;
    credentials->values()[prefix + "_access_token"] = "eyJ0.expired";
    credentials->values()[prefix + "_refresh_token"] = "M.R3_first";
    preferences->setInt(prefix + "_expires_at", DateTime::now().millisecondsSinceEpoch());
    testing::RotatingTokenEndpoint tokens("M.R3_first");
    tokens.serve(microsoft, kToken);
    microsoft.on("GET", c.path, [tokens](const LoopbackRequest& request) {
      if (!tokens.authorizes(request)) return LoopbackResponse::json(401, "{}");
      return LoopbackResponse::json(200, R"({"value":[]})");
    });

    int succeeded = 0;
    std::vector<Task<void>> reads;
    for (int i = 0; i < 7; ++i) reads.push_back(countSuccess(c.read(i), &succeeded));
    runUntilComplete(whenAll(std::move(reads)));

    EXPECT_EQ(succeeded, 7) << c.integration;
    EXPECT_EQ(tokens.refreshTokensSent(), std::vector<std::string>{"M.R3_first"}) << c.integration;
    EXPECT_EQ(runUntilComplete(credentials->read(prefix + "_refresh_token")), tokens.refreshToken()) << c.integration;
    EXPECT_EQ(preferences->getInt(prefix + "_expires_at"), DateTime::now().millisecondsSinceEpoch() + 3'599'000)
        << c.integration;
  }
  EXPECT_TRUE(heard.empty()) << "no connection was forgotten";
}

TEST_F(MicrosoftGraphTest, ANextLinkOffTheGraphHostIsNotFollowed) {
  ASSERT_TRUE(signIn(teams, R"({"access_token":"eyJ0.t","refresh_token":"M.R3_t","expires_in":3600})",
                     R"({"displayName":"Ada Lovelace"})"));
  EXPECT_EQ(teams.connectedAccountName(), "Ada Lovelace");
  StandInServer elsewhere;
  microsoft.enqueue("GET", "/v1.0/me/chats",
                    LoopbackResponse::json(200, nlohmann::json{{"value", nlohmann::json::array()},
                                                               {"@odata.nextLink", elsewhere.baseUrl() + "/v1.0/me/chats"}}
                                                    .dump()));
  EXPECT_TRUE(testing::thrown<std::runtime_error>(teams.fetchImportableCards()));
  EXPECT_TRUE(elsewhere.requests().empty()) << "the bearer token stays with Graph";
}

TEST_F(MicrosoftGraphTest, TeamsChatsBecomeCardsAndOnlyARefusedGrantDisconnects) {
  ASSERT_TRUE(signIn(teams, R"({"access_token":"eyJ0.t","refresh_token":"M.R3_t","expires_in":3600})",
                     R"({"displayName":"Ada Lovelace"})"));
  microsoft.enqueue("GET", "/v1.0/me/chats",
                    LoopbackResponse::json(200, R"({"value":[{"id":"19:a","lastMessagePreview":{"body":{"content":"hi"},)"
                                                R"("from":{"user":{"displayName":"Bo"}}}},{"id":"19:b","topic":"Launch"}]})"));
  const auto cards = runUntilComplete(teams.fetchImportableCards());
  EXPECT_EQ(cards, (std::vector<models::ExternalTaskCard>{{"19:a", "teams", "hi", std::nullopt, "Bo"},
                                                          {"19:b", "teams", "", std::nullopt, "Launch"}}));
  EXPECT_EQ(microsoft.requestsTo("GET", "/v1.0/me/chats")[0].query,
            (QueryParameters{{"$expand", "lastMessagePreview"}, {"$top", "50"}}));

  struct Case {
    LoopbackResponse refresh;
    std::optional<LoopbackResponse> retry;
    std::string text;
    bool connected;
  };
  const std::vector<Case> cases = {
      {LoopbackResponse::json(503, "{}"), std::nullopt, "TaskImportException(api): Microsoft Graph error 503", true},
      {LoopbackResponse::json(200, R"({"access_token":"eyJ0.n"})"), LoopbackResponse::json(401, "{}"),
       "TaskImportException(api): Microsoft Graph error 401", true},
      {LoopbackResponse::json(400, R"({"error":"invalid_grant","error_description":"AADSTS70000"})"), std::nullopt,
       "TaskImportException(unauthorized): Microsoft Teams authorization was revoked", false},
  };
  for (const Case& c : cases) {
    microsoft.enqueue("GET", "/v1.0/me/chats", LoopbackResponse::json(401, "{}"));
    microsoft.enqueue("POST", kToken, c.refresh);
    if (c.retry) microsoft.enqueue("GET", "/v1.0/me/chats", *c.retry);
    const auto failure = testing::thrown<TaskImportException>(teams.fetchImportableCards());
    ASSERT_TRUE(failure) << c.text;
    EXPECT_EQ(failure->toString(), c.text);
    EXPECT_EQ(runUntilComplete(teams.isConnected()), c.connected) << c.text;
  }
  EXPECT_EQ(teams.connectedAccountName(), std::nullopt);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].providerId, "teams");
  const auto failure = testing::thrown<TaskImportException>(teams.fetchImportableCards());
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->toString(), "TaskImportException(unauthorized): Microsoft Teams is not connected");

  for (const auto& line : log.lines)
    for (const char* secret : {"eyJ0", "M.R3", "code"}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

}  // namespace
}  // namespace tovra
