// BackendAuth: accounts and sessions of the hosted backend (its /auth/v1 interface).
//
// Holds at most one session. It is recovered from the credential store by initialize(), replaced by
// sign-up, sign-in, the code exchange and refreshes, and removed by sign-out or when the backend
// refuses its refresh token. Each change is stored (the refresh token is a secret, so the session lives
// only in the credential store) and then announced:
//
//   initialSession  once initialize() has recovered the stored session (or found none)
//   signedIn        sign-up with an immediate session, password sign-in, code exchange
//   signedOut       sign-out, or a refresh token the backend refused
//   tokenRefreshed  a refresh rotated the tokens
//   userUpdated     the backend's user record differs from the one the session held
//
// UI thread only. Tokens, passwords and bodies never reach a log line.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/single_flight.h"
#include "app/core/async/stream.h"
#include "app/core/async/task.h"
#include "app/core/http/url.h"
#include "app/platform/backend/auth_session.h"
#include "app/platform/backend/http_sender.h"
#include "app/platform/credentials/credential_store.h"

namespace tovra {

class BackendAuth {
 public:
  struct Options {
    std::string url;      // the backend's base URL, without a trailing "/"
    std::string anonKey;  // the client key ("apikey")
    std::string storageKey = "backend_session";  // credential-store key of the session
    Duration refreshMargin = std::chrono::seconds(30);
  };

  // Ends its listeners' subscription when cancelled or destroyed.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&&) noexcept;
    ~Subscription() { cancel(); }
    void cancel();

   private:
    friend class BackendAuth;
    struct Listener;
    std::shared_ptr<Listener> _listener;
    Stream<AuthState>::Subscription _states;
    Stream<std::exception_ptr>::Subscription _errors;
  };

  // `http` and `store` must outlive this object.
  BackendAuth(Options options, HttpSender& http, CredentialStore& store);
  ~BackendAuth();
  BackendAuth(const BackendAuth&) = delete;
  BackendAuth& operator=(const BackendAuth&) = delete;

  // Recovers the stored session, refreshing it when it expires within the margin, then announces
  // initialSession. A refresh that gets no answer keeps the stored session and is reported on
  // authErrors() as AuthRetryableFetchError; a refresh the backend refuses drops the session.
  // Calling it again does nothing.
  Task<void> initialize();
  bool isInitialized() const { return _initialized; }

  const std::optional<Session>& currentSession() const { return _session; }
  std::optional<BackendUser> currentUser() const;

  // POST /auth/v1/signup. The answer carries a session when the backend confirms at once.
  Task<AuthResponse> signUp(std::string email, std::string password, std::optional<std::string> emailRedirectTo = {});
  // POST /auth/v1/token?grant_type=password
  Task<AuthResponse> signInWithPassword(std::string email, std::string password);
  // POST /auth/v1/recover: asks for a password-reset mail.
  Task<void> resetPasswordForEmail(std::string email, std::optional<std::string> redirectTo = {});
  // The address of /auth/v1/authorize for `provider`, carrying a fresh PKCE challenge; its verifier is
  // kept for exchangeCodeForSession (a later call replaces it).
  std::string getOAuthSignInUrl(std::string provider, std::string redirectTo);
  // POST /auth/v1/token?grant_type=pkce with the kept verifier, which a successful exchange uses up; a
  // failed one keeps it, so a stray code cannot end a sign-in that is waiting for its own.
  Task<AuthResponse> exchangeCodeForSession(std::string authCode);
  // A session from the tokens a sign-in link carries (the backend's implicit flow). The user is read
  // with the access token first, so tokens the backend does not know sign nobody in. Never replaces an
  // open session, and adopts only a user `accept` (when given) agrees to: otherwise throws
  // AuthTokensRefusedError and changes nothing. Announces signedIn.
  Task<AuthResponse> setSessionFromTokens(std::string accessToken, std::string refreshToken, std::int64_t expiresIn,
                                          std::optional<std::int64_t> expiresAt,
                                          std::function<bool(const BackendUser&)> accept = nullptr);
  // POST /auth/v1/token?grant_type=refresh_token. Callers that come while a refresh is running share
  // its outcome, so a refresh token is never sent twice. Throws AuthSessionMissingError without a session.
  Task<Session> refreshSession();
  // The session, refreshed first when it expires within the margin. A failed refresh is logged and
  // gives whatever session is left (none when the backend refused it).
  Task<std::optional<Session>> freshSession();
  // GET /auth/v1/user with the session's token; announces userUpdated when the user changed.
  Task<BackendUser> getUser();
  // POST /auth/v1/logout, then forgets the session whatever the backend said, and announces signedOut.
  Task<void> signOut();

  // Every event as it happens (listen before initialize() to see its initialSession).
  Stream<AuthState>& authStateChanges() { return _states; }
  // Failures of initialize() that did not end the session.
  Stream<std::exception_ptr>& authErrors() { return _errors; }
  // For late listeners: first the current state as initialSession (once initialized; preceded by the
  // failure of initialize(), if any, when onError is given), then every later event.
  [[nodiscard]] Subscription onAuthStateChange(std::function<void(const AuthState&)> onState,
                                               std::function<void(std::exception_ptr)> onError = nullptr);

 private:
  Task<Session> _requestToken(std::string grantType, nlohmann::ordered_json body);
  Task<HttpResponse> _send(std::string method, std::string path, QueryParameters query,
                           std::optional<nlohmann::ordered_json> body, std::optional<std::string> bearer);
  Task<void> _initializeOnce();
  Task<Session> _refreshShared();
  Task<Session> _refreshOnce();
  Task<void> _adopt(Session session, AuthChangeEvent event);
  Task<void> _forget(AuthChangeEvent event);
  Task<void> _persist();
  void _announce(AuthChangeEvent event);

  Options _options;
  HttpSender* _http;
  CredentialStore* _store;
  std::optional<Session> _session;
  std::uint64_t _generation = 0;  // bumped whenever the session is replaced or removed
  bool _initialized = false;
  SingleFlight<> _initialization;
  std::exception_ptr _initError;
  std::optional<std::string> _codeVerifier;
  SingleFlight<Session> _refresh;
  Stream<AuthState> _states;
  Stream<std::exception_ptr> _errors;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace tovra
