// The backend client against the development backend, in-process on a free port.
#include "app/platform/backend/backend_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/async/when_all.h"
#include "app/core/http/loopback_server.h"
#include "app/platform/backend/backend_errors.h"
#include "tests/support/async_helpers.h"
#include "tests/support/dev_backend_fixture.h"

namespace tovra {
namespace {

using Json = nlohmann::ordered_json;
using std::chrono::seconds;
using testing::FakeCredentialStore;
using testing::thrown;
using Event = AuthChangeEvent;

constexpr const char* kSessionKey = "backend_session";

// Every event a client announces, in order.
struct EventLog {
  explicit EventLog(BackendAuth& auth)
      : subscription(auth.authStateChanges().listen([this](const AuthState& state) { states.push_back(state); })) {}
  std::vector<Event> events() const {
    std::vector<Event> out;
    for (const auto& s : states) out.push_back(s.event);
    return out;
  }
  std::vector<AuthState> states;
  Stream<AuthState>::Subscription subscription;
};

class BackendClientTest : public testing::DevBackendFixture {
 protected:
  std::unique_ptr<BackendClient> makeClient(FakeCredentialStore& store, std::string url = {}) {
    return std::make_unique<BackendClient>(testing::testClientOptions(backend, std::move(url)), sender, store);
  }

  // A request straight to the backend, bypassing the client.
  HttpResponse raw(std::string method, std::string path, std::string body, std::optional<std::string> bearer) {
    HttpRequest request;
    request.method = std::move(method);
    request.url = backend.baseUrl() + path;
    request.headers.emplace_back("apikey", "client-key");
    if (bearer) request.headers.emplace_back("Authorization", "Bearer " + *bearer);
    if (!body.empty()) request.headers.emplace_back("Content-Type", "application/json");
    request.body = std::move(body);
    return runUntilComplete(http.send(std::move(request)));
  }

  Session signUp(BackendClient& c, const std::string& email) { return testing::signUpAccount(c.auth(), email); }

  std::unique_ptr<BackendClient> client = makeClient(credentials);
};

TEST_F(BackendClientTest, SignUpSignOutSignInAndRefreshAnnounceTheirEventsInOrder) {
  EventLog log(client->auth());
  runUntilComplete(client->auth().initialize());
  ASSERT_EQ(log.events(), std::vector<Event>{Event::initialSession});
  EXPECT_FALSE(log.states[0].session);

  AuthResponse signedUp = runUntilComplete(client->auth().signUp("Ann@Example.com", "Secret-123", "iotovradev://login-callback"));
  ASSERT_TRUE(signedUp.session);
  EXPECT_EQ(signedUp.session->user.email, "ann@example.com");
  EXPECT_EQ(signedUp.session->user.lastSignInAt, signedUp.session->user.createdAt);  // reads as a new sign-up
  EXPECT_EQ(signedUp.session->user.appMetadata.value("provider", ""), "email");
  EXPECT_EQ(client->auth().currentUser()->id, signedUp.session->user.id);
  EXPECT_EQ(Session::fromJson(Json::parse(credentials.values().at(kSessionKey))).refreshToken, signedUp.session->refreshToken);

  runUntilComplete(client->auth().signOut());
  EXPECT_FALSE(client->auth().currentSession());
  EXPECT_FALSE(credentials.values().count(kSessionKey));
  EXPECT_EQ(raw("GET", "/auth/v1/user", "", signedUp.session->accessToken).status, 401);  // ended on the server too

  AuthResponse signedIn = runUntilComplete(client->auth().signInWithPassword("ann@example.com", "Secret-123"));
  ASSERT_TRUE(signedIn.session);
  EXPECT_EQ(signedIn.session->user.id, signedUp.session->user.id);

  Session refreshed = runUntilComplete(client->auth().refreshSession());
  EXPECT_NE(refreshed.accessToken, signedIn.session->accessToken);
  EXPECT_NE(refreshed.refreshToken, signedIn.session->refreshToken);
  EXPECT_EQ(client->auth().currentSession()->refreshToken, refreshed.refreshToken);
  EXPECT_EQ(Session::fromJson(Json::parse(credentials.values().at(kSessionKey))).refreshToken, refreshed.refreshToken);

  EXPECT_EQ(log.events(), (std::vector<Event>{Event::initialSession, Event::signedIn, Event::signedOut, Event::signedIn,
                                              Event::tokenRefreshed}));
  EXPECT_FALSE(log.states[2].session);
  EXPECT_EQ(log.states[4].session->accessToken, refreshed.accessToken);
}

TEST_F(BackendClientTest, RefusedCredentialsCarryTheBackendsTextAndChangeNothing) {
  signUp(*client, "ann@example.com");
  runUntilComplete(client->auth().signOut());
  EventLog log(client->auth());

  struct Case {
    std::function<Task<AuthResponse>()> attempt;
    int status;
    const char* message;
  };
  BackendAuth& auth = client->auth();
  const Case cases[] = {
      {[&auth] { return auth.signInWithPassword("ann@example.com", "wrong-password"); }, 400, "Invalid login credentials"},
      {[&auth] { return auth.signInWithPassword("nobody@example.com", "Secret-123"); }, 400, "Invalid login credentials"},
      {[&auth] { return auth.signUp("ann@example.com", "Other-456"); }, 422, "User already registered"},
      {[&auth] { return auth.signUp("not-an-address", "Secret-123"); }, 400, "Unable to validate email address: invalid format"},
      {[&auth] { return auth.signUp("bob@example.com", "short"); }, 422, "Password should be at least 6 characters."},
  };
  for (const auto& c : cases) {
    auto error = thrown<AuthError>(c.attempt());
    ASSERT_TRUE(error) << c.message;
    EXPECT_EQ(error->status(), c.status);
    EXPECT_STREQ(error->what(), c.message);
  }
  EXPECT_TRUE(log.states.empty());
  EXPECT_FALSE(auth.currentSession());
}

TEST_F(BackendClientTest, AUsedRefreshTokenIsRefusedAndItsHolderIsSignedOut) {
  const Session first = signUp(*client, "ann@example.com");
  // A second device holding a copy of the same session.
  FakeCredentialStore otherStore;
  otherStore.values()[kSessionKey] = credentials.values().at(kSessionKey);
  auto other = makeClient(otherStore);
  runUntilComplete(other->auth().initialize());
  ASSERT_EQ(other->auth().currentSession()->refreshToken, first.refreshToken);
  EventLog otherLog(other->auth());

  runUntilComplete(client->auth().refreshSession());  // rotates the shared refresh token

  auto refused = thrown<AuthError>(other->auth().refreshSession());
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status(), 400);
  EXPECT_EQ(refused->code(), "refresh_token_already_used");
  EXPECT_FALSE(other->auth().currentSession());
  EXPECT_FALSE(otherStore.values().count(kSessionKey));
  EXPECT_EQ(otherLog.events(), std::vector<Event>{Event::signedOut});

  // The device that rotated first keeps working.
  EXPECT_NO_THROW(runUntilComplete(client->auth().refreshSession()));
  // Reusing the first token directly is refused too.
  const Json body = {{"refresh_token", first.refreshToken}};
  EXPECT_EQ(raw("POST", "/auth/v1/token?grant_type=refresh_token", body.dump(), std::nullopt).status, 400);
}

TEST_F(BackendClientTest, ConcurrentRefreshesShareOneRequest) {
  signUp(*client, "ann@example.com");
  backend.clearRequests();
  std::vector<Task<Session>> refreshes;
  refreshes.push_back(client->auth().refreshSession());
  refreshes.push_back(client->auth().refreshSession());
  refreshes.push_back(client->auth().refreshSession());
  std::vector<Session> sessions = runUntilComplete(whenAll(std::move(refreshes)));
  ASSERT_EQ(sessions.size(), 3u);
  EXPECT_EQ(sessions[0].refreshToken, sessions[1].refreshToken);
  EXPECT_EQ(sessions[0].refreshToken, sessions[2].refreshToken);
  EXPECT_EQ(backend.requestsTo("POST", "/auth/v1/token").size(), 1u);
}

TEST_F(BackendClientTest, ConcurrentInitializationsRecoverTheSessionOnceAndAnnounceItOnce) {
  signUp(*client, "ann@example.com");
  FakeCredentialStore copy;
  copy.values()[kSessionKey] = credentials.values().at(kSessionKey);
  auto restarted = makeClient(copy);
  advance(seconds(3600 - 20));  // about to expire: initialisation refreshes it
  backend.clearRequests();
  EventLog log(restarted->auth());
  std::vector<Task<void>> starts;
  starts.push_back(restarted->auth().initialize());
  starts.push_back(restarted->auth().initialize());
  runUntilComplete(whenAll(std::move(starts)));
  EXPECT_EQ(log.events(), std::vector<Event>{Event::initialSession});
  EXPECT_EQ(backend.requestsTo("POST", "/auth/v1/token").size(), 1u);
}

TEST_F(BackendClientTest, InitializeRecoversTheStoredSessionAndRefreshesItWhenItIsAboutToExpire) {
  const Session stored = signUp(*client, "ann@example.com");

  struct Case {
    const char* name;
    seconds later;
    bool expectRefresh;
  };
  const Case cases[] = {
      {"fresh", seconds(10), false},
      {"expires in 20 s", seconds(3600 - 20), true},
  };
  for (const auto& c : cases) {
    FakeCredentialStore copy;
    copy.values()[kSessionKey] = credentials.values().at(kSessionKey);
    auto restarted = makeClient(copy);
    const std::int64_t before = clock.nowMicros();
    advance(c.later);
    EventLog log(restarted->auth());
    runUntilComplete(restarted->auth().initialize());
    clock.setNowMicros(before);

    ASSERT_EQ(log.events(), std::vector<Event>{Event::initialSession}) << c.name;  // no tokenRefreshed at start
    ASSERT_TRUE(log.states[0].session) << c.name;
    EXPECT_EQ(log.states[0].session->user.id, stored.user.id) << c.name;
    EXPECT_EQ(log.states[0].session->accessToken != stored.accessToken, c.expectRefresh) << c.name;
  }
}

TEST_F(BackendClientTest, InitializeKeepsTheSessionWhenTheBackendIsUnreachableAndDropsItWhenRefused) {
  signUp(*client, "ann@example.com");
  const std::string storedText = credentials.values().at(kSessionKey);
  advance(seconds(7200));  // expired

  int unusedPort = 0;
  {
    LoopbackServer probe;
    unusedPort = probe.port();
  }
  FakeCredentialStore offlineStore;
  offlineStore.values()[kSessionKey] = storedText;
  auto offline = makeClient(offlineStore, "http://127.0.0.1:" + std::to_string(unusedPort));
  std::vector<std::string> seen;  // errors and states, in the order a late listener receives them
  BackendAuth::Subscription late;
  runUntilComplete(offline->auth().initialize());
  late = offline->auth().onAuthStateChange(
      [&seen](const AuthState& state) {
        seen.push_back(std::string(authChangeEventName(state.event)) + (state.session ? "+session" : ""));
      },
      [&seen](std::exception_ptr error) {
        try {
          std::rethrow_exception(error);
        } catch (const AuthRetryableFetchError&) {
          seen.push_back("retryable");
        } catch (...) {
          seen.push_back("other");
        }
      });
  drainMainContext();
  EXPECT_EQ(seen, (std::vector<std::string>{"retryable", "initialSession+session"}));
  EXPECT_EQ(offlineStore.values().at(kSessionKey), storedText);

  // The backend refuses the token (it was rotated elsewhere): the stored session goes.
  runUntilComplete(client->auth().refreshSession());
  FakeCredentialStore staleStore;
  staleStore.values()[kSessionKey] = storedText;
  auto stale = makeClient(staleStore);
  EventLog log(stale->auth());
  runUntilComplete(stale->auth().initialize());
  ASSERT_EQ(log.events(), std::vector<Event>{Event::initialSession});
  EXPECT_FALSE(log.states[0].session);
  EXPECT_FALSE(staleStore.values().count(kSessionKey));
}

TEST_F(BackendClientTest, AnUnreadableOrUnavailableStoreStartsSignedOut) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    bool unavailable;
  };
  const Case cases[] = {{"garbage", "{not json", false}, {"no tokens", R"({"user":{"id":"x"}})", false}, {"no keyring", std::nullopt, true}};
  for (const auto& c : cases) {
    FakeCredentialStore store;
    if (c.stored) store.values()[kSessionKey] = *c.stored;
    store.setUnavailable(c.unavailable);
    auto fresh = makeClient(store);
    EventLog log(fresh->auth());
    runUntilComplete(fresh->auth().initialize());
    ASSERT_EQ(log.events(), std::vector<Event>{Event::initialSession}) << c.name;
    EXPECT_FALSE(log.states[0].session) << c.name;
  }
}

TEST_F(BackendClientTest, ALateListenerGetsTheCurrentStateFirstThenLaterEvents) {
  runUntilComplete(client->auth().initialize());
  signUp(*client, "ann@example.com");
  std::vector<AuthState> seen;
  auto subscription = client->auth().onAuthStateChange([&seen](const AuthState& s) { seen.push_back(s); });
  drainMainContext();
  runUntilComplete(client->auth().signOut());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].event, Event::initialSession);
  EXPECT_TRUE(seen[0].session);
  EXPECT_EQ(seen[1].event, Event::signedOut);

  subscription.cancel();
  signUp(*client, "bob@example.com");
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(BackendClientTest, PkceBrowserSignInExchangesTheCodeOnce) {
  // The app's one-shot callback listener.
  LoopbackServer callback;
  std::optional<std::string> code;
  callback.handle("/login-callback", [&code](const LoopbackRequest& request) {
    code = request.queryValue("code");
    return LoopbackResponse::text(200, "You can close this tab and return to Tovra.");
  });
  const std::string redirect = callback.baseUrl() + "/login-callback";
  EventLog log(client->auth());
  runUntilComplete(client->auth().initialize());

  const std::string url = client->auth().getOAuthSignInUrl("google", redirect);
  ASSERT_TRUE(url.starts_with(backend.baseUrl() + "/auth/v1/authorize?provider=google&redirect_to="));
  EXPECT_NE(url.find("&code_challenge="), std::string::npos);
  EXPECT_TRUE(url.ends_with("&code_challenge_method=s256"));

  // The browser: the page, then the form it posts, whose redirect lands on the callback.
  HttpRequest page;
  page.url = url;
  EXPECT_EQ(runUntilComplete(http.send(page)).status, 200);
  const std::string query = url.substr(url.find('?') + 1);
  HttpRequest form;
  form.method = "POST";
  form.url = backend.baseUrl() + "/auth/v1/authorize";
  form.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  form.body = query + "&email=Carol%40Example.com";
  EXPECT_EQ(runUntilComplete(http.send(form)).status, 200);
  ASSERT_TRUE(code);

  AuthResponse response = runUntilComplete(client->auth().exchangeCodeForSession(*code));
  ASSERT_TRUE(response.session);
  EXPECT_EQ(response.session->user.email, "carol@example.com");
  EXPECT_EQ(response.session->user.appMetadata.value("provider", ""), "google");
  EXPECT_EQ(log.events(), (std::vector<Event>{Event::initialSession, Event::signedIn}));

  // The verifier is used up, and the code is too.
  EXPECT_TRUE(thrown<AuthError>(client->auth().exchangeCodeForSession(*code)));
  client->auth().getOAuthSignInUrl("google", redirect);
  auto again = thrown<AuthError>(client->auth().exchangeCodeForSession(*code));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->code(), "flow_state_not_found");
}

TEST_F(BackendClientTest, ACodeIssuedForAnotherChallengeIsRefused) {
  LoopbackServer callback;
  std::optional<std::string> code;
  callback.handle("/login-callback", [&code](const LoopbackRequest& request) {
    code = request.queryValue("code");
    return LoopbackResponse::text(200, "ok");
  });
  const std::string first = client->auth().getOAuthSignInUrl("google", callback.baseUrl() + "/login-callback");
  client->auth().getOAuthSignInUrl("google", callback.baseUrl() + "/login-callback");  // replaces the verifier
  HttpRequest form;
  form.method = "POST";
  form.url = backend.baseUrl() + "/auth/v1/authorize";
  form.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  form.body = first.substr(first.find('?') + 1) + "&email=carol%40example.com";
  runUntilComplete(http.send(form));
  ASSERT_TRUE(code);
  auto refused = thrown<AuthError>(client->auth().exchangeCodeForSession(*code));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code(), "bad_code_verifier");
  EXPECT_FALSE(client->auth().currentSession());
}

TEST_F(BackendClientTest, TheAuthorizePageOnlyRedirectsToThisMachineOrTheAppsScheme) {
  struct Case {
    const char* redirect;
    int status;
  };
  const Case cases[] = {
      {"http://127.0.0.1:4567/login-callback", 200},
      {"http://localhost:4567/login-callback", 200},
      {"iotovradev://login-callback", 200},
      {"https://attacker.example/steal", 400},
      {"javascript:alert(1)", 400},
  };
  for (const auto& c : cases) {
    HttpRequest page;
    page.url = appendQuery(backend.baseUrl() + "/auth/v1/authorize", {{"provider", "google"},
                                                                      {"redirect_to", c.redirect},
                                                                      {"code_challenge", "abc"},
                                                                      {"code_challenge_method", "s256"}});
    EXPECT_EQ(runUntilComplete(http.send(page)).status, c.status) << c.redirect;
  }
}

TEST_F(BackendClientTest, PasswordRecoveryIsRequestedWithoutLoggingTheBody) {
  runUntilComplete(client->auth().resetPasswordForEmail("ann@example.com", "iotovradev://login-callback"));
  auto sent = backend.requestsTo("POST", "/auth/v1/recover");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].status, 200);
  EXPECT_EQ(sent[0].query, "redirect_to=iotovradev%3A%2F%2Flogin-callback");
  EXPECT_EQ(sent[0].body, "[redacted]");
  EXPECT_TRUE(thrown<AuthError>(client->auth().resetPasswordForEmail("no address")));
}

TEST_F(BackendClientTest, GetUserAnnouncesAChangedUser) {
  signUp(*client, "ann@example.com");
  EventLog log(client->auth());
  EXPECT_EQ(runUntilComplete(client->auth().getUser()).email, "ann@example.com");
  EXPECT_TRUE(log.states.empty());  // unchanged

  advance(seconds(60));
  FakeCredentialStore otherStore;
  auto other = makeClient(otherStore);
  runUntilComplete(other->auth().signInWithPassword("ann@example.com", testing::kPassword));  // moves last_sign_in_at

  BackendUser user = runUntilComplete(client->auth().getUser());
  EXPECT_NE(user.lastSignInAt, user.createdAt);
  ASSERT_EQ(log.events(), std::vector<Event>{Event::userUpdated});
  EXPECT_EQ(client->auth().currentUser()->lastSignInAt, user.lastSignInAt);
}

TEST_F(BackendClientTest, SignOutForgetsTheSessionEvenWhenTheBackendIsGone) {
  int unusedPort = 0;
  {
    LoopbackServer probe;
    unusedPort = probe.port();
  }
  FakeCredentialStore offlineStore;
  signUp(*client, "ann@example.com");
  offlineStore.values()[kSessionKey] = credentials.values().at(kSessionKey);
  auto offline = makeClient(offlineStore, "http://127.0.0.1:" + std::to_string(unusedPort));
  runUntilComplete(offline->auth().initialize());
  ASSERT_TRUE(offline->auth().currentSession());
  EventLog log(offline->auth());
  runUntilComplete(offline->auth().signOut());
  EXPECT_FALSE(offline->auth().currentSession());
  EXPECT_FALSE(offlineStore.values().count(kSessionKey));
  EXPECT_EQ(log.events(), std::vector<Event>{Event::signedOut});
}

TEST_F(BackendClientTest, RequestsCarryTheKeyAndTheFreshestToken) {
  runUntilComplete(client->auth().initialize());
  runUntilComplete(client->from("categories").eq("id", 9).execute());
  const Session session = signUp(*client, "ann@example.com");
  runUntilComplete(client->from("categories").eq("id", 9).execute());

  auto reads = backend.requestsTo("GET", "/rest/v1/categories");
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(findHeader(reads[0].headers, "apikey"), "client-key");
  EXPECT_EQ(findHeader(reads[0].headers, "Authorization"), "Bearer client-key");
  EXPECT_EQ(findHeader(reads[1].headers, "Authorization"), "Bearer " + session.accessToken);
  EXPECT_EQ(findHeader(backend.requestsTo("POST", "/auth/v1/signup")[0].headers, "Authorization"), "Bearer client-key");

  // Within 30 seconds of expiry the client refreshes first; a minute before, it does not.
  struct Case {
    seconds beforeExpiry;
    bool refreshes;
  };
  for (const Case c : {Case{seconds(60), false}, Case{seconds(20), true}}) {
    const Session current = *client->auth().currentSession();
    clock.setNowMicros((current.expiresAt - c.beforeExpiry.count()) * 1'000'000);
    backend.clearRequests();
    runUntilComplete(client->from("tasks").eq("status", "backlog").execute());
    EXPECT_EQ(backend.requestsTo("POST", "/auth/v1/token").size(), c.refreshes ? 1u : 0u);
    const auto sent = backend.requestsTo("GET", "/rest/v1/tasks");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(findHeader(sent[0].headers, "Authorization"), "Bearer " + client->auth().currentSession()->accessToken);
    EXPECT_EQ(sent[0].status, 200);
  }
}

TEST_F(BackendClientTest, TableRequestsHaveTheRestShapes) {
  const Session ann = signUp(*client, "ann@example.com");
  backend.clearRequests();
  const std::string id = "6f1c1a52-1b0e-4b8e-9a43-2f6d1f0a9c11";
  Json rule = {{"id", id}, {"user_id", ann.user.id}, {"app_name", "Slack"}, {"url_domain", nullptr},
               {"window_title_regex", nullptr}, {"category_id", 5}};
  Json stored = runUntilComplete(client->from("tracking_rules").select("*,category:categories(*)").eq("id", id).upsert(rule));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["category"]["display_name"], "Communication");

  Json rows = runUntilComplete(client->from("tracking_rules").select("*,category:categories(*)").eq("app_name", "Slack").execute());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["category"]["id"], 5);
  runUntilComplete(client->from("tracking_rules").eq("id", id).remove());
  EXPECT_TRUE(runUntilComplete(client->from("tracking_rules").execute()).empty());

  const auto& log = backend.requests();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].path, "/rest/v1/tracking_rules");
  EXPECT_EQ(decodeUriComponent(log[0].query), "on_conflict=id&select=*,category:categories(*)&id=eq." + id);
  EXPECT_EQ(findHeader(log[0].headers, "Prefer"), "resolution=merge-duplicates,return=representation");
  EXPECT_EQ(Json::parse(log[0].body), rule);
  EXPECT_EQ(decodeUriComponent(log[1].query), "select=*,category:categories(*)&app_name=eq.Slack");
  EXPECT_EQ(log[2].method, "DELETE");
  EXPECT_EQ(decodeUriComponent(log[2].query), "id=eq." + id);
  EXPECT_THROW(runUntilComplete(client->from("tracking_rules").remove()), std::invalid_argument);
}

TEST_F(BackendClientTest, ErrorAnswersBecomeTypedFailures) {
  signUp(*client, "ann@example.com");
  backend.script({"POST", "/rest/v1/tasks", 503, R"({"message":"try later"})", 1});
  auto unavailable = thrown<RestError>(client->from("tasks").upsert(Json{{"id", "t1"}, {"title", "x"}, {"status", "backlog"}}));
  ASSERT_TRUE(unavailable);
  EXPECT_EQ(unavailable->status(), 503);
  EXPECT_STREQ(unavailable->what(), "try later");

  auto missing = thrown<RestError>(client->from("no_such_table").execute());
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status(), 404);
  EXPECT_EQ(missing->code(), "PGRST205");

  auto badDate = thrown<FunctionError>(client->invokeFunction("generate-ai-insights", Json{{"date", "7.3.2026"}}));
  ASSERT_TRUE(badDate);
  EXPECT_EQ(badDate->status(), 400);

  EXPECT_TRUE(thrown<FunctionError>(client->invokeFunction("no-such-function", Json::object())));
}

}  // namespace
}  // namespace tovra
