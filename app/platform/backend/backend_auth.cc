#include "app/platform/backend/backend_auth.h"

#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/async/main_loop.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/error_text.h"
#include "app/platform/backend/backend_errors.h"
#include "app/platform/backend/pkce.h"

namespace tovra {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kTag = "BackendAuth";

// The backend's error text and code from an error answer; bodies are never logged.
AuthError authErrorFrom(const HttpResponse& response) {
  std::string message = "Authentication request failed (status " + std::to_string(response.status) + ")";
  std::optional<std::string> code;
  const Json json = Json::parse(response.body, nullptr, false);
  if (json.is_object()) {
    for (const char* key : {"msg", "message", "error_description"}) {
      auto it = json.find(key);
      if (it != json.end() && it->is_string() && !it->get<std::string>().empty()) {
        message = it->get<std::string>();
        break;
      }
    }
    for (const char* key : {"error_code", "error"}) {
      auto it = json.find(key);
      if (it != json.end() && it->is_string()) {
        code = it->get<std::string>();
        break;
      }
    }
  }
  if (response.status >= 500) throw AuthRetryableFetchError(message, response.status);
  return AuthError(message, response.status, code);
}

Json parseObject(const HttpResponse& response, const char* what) {
  Json json = Json::parse(response.body, nullptr, false);
  if (!json.is_object()) throw AuthError(std::string("Unreadable ") + what + " from the authentication service", response.status);
  return json;
}

}  // namespace

struct BackendAuth::Subscription::Listener {
  std::function<void(const AuthState&)> onState;
  std::function<void(std::exception_ptr)> onError;
  bool initialDone = false;
  bool active = true;
};

BackendAuth::Subscription& BackendAuth::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    cancel();
    _listener = std::move(other._listener);
    _states = std::move(other._states);
    _errors = std::move(other._errors);
  }
  return *this;
}

void BackendAuth::Subscription::cancel() {
  if (_listener) _listener->active = false;
  _listener.reset();
  _states.cancel();
  _errors.cancel();
}

BackendAuth::BackendAuth(Options options, HttpSender& http, CredentialStore& store)
    : _options(std::move(options)), _http(&http), _store(&store) {
  while (!_options.url.empty() && _options.url.back() == '/') _options.url.pop_back();
}

BackendAuth::~BackendAuth() { *_alive = false; }

std::optional<BackendUser> BackendAuth::currentUser() const {
  if (!_session) return std::nullopt;
  return _session->user;
}

Task<void> BackendAuth::initialize() {
  if (_initialized) co_return;
  auto initializeOnce = [this] { return _initializeOnce(); };
  co_await _initialization.run(initializeOnce);
}

Task<void> BackendAuth::_initializeOnce() {
  const std::uint64_t generation = _generation;
  std::optional<Session> stored;
  try {
    std::optional<std::string> text = co_await _store->read(_options.storageKey);
    if (text) stored = Session::fromJson(Json::parse(*text));
  } catch (const Json::exception&) {
    AppLogger::warning(kTag, "The stored session is unreadable; starting signed out");
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Could not read the stored session", e.what());
  }
  if (stored && _generation == generation) {
    _session = std::move(stored);
    if (_session->expiresWithin(_options.refreshMargin)) {
      Captured<Session> refreshed = co_await captureFailure(_refreshShared());
      if (failureIs<AuthRetryableFetchError>(refreshed.failure)) {
        AppLogger::warning(kTag, "Could not refresh the stored session; keeping it for now");
        _initError = refreshed.failure;
      } else if (refreshed.failure) {
        AppLogger::info(kTag, "The stored session was refused: " + errorText(refreshed.failure));
      }
    }
  }
  _initialized = true;
  if (_initError) _errors.add(_initError);
  _announce(AuthChangeEvent::initialSession);
}

Task<AuthResponse> BackendAuth::signUp(std::string email, std::string password, std::optional<std::string> emailRedirectTo) {
  co_await initialize();
  Json body = {{"email", email}, {"password", password}};
  QueryParameters query;
  if (emailRedirectTo) query.emplace_back("redirect_to", *emailRedirectTo);
  HttpResponse response = co_await _send("POST", "/auth/v1/signup", std::move(query), std::move(body), std::nullopt);
  const Json json = parseObject(response, "sign-up answer");
  AuthResponse out;
  if (json.contains("access_token")) {
    Session session = Session::fromJson(json);
    out.user = session.user;
    out.session = session;
    co_await _adopt(std::move(session), AuthChangeEvent::signedIn);
  } else {
    out.user = BackendUser::fromJson(json.contains("user") ? json["user"] : json);
  }
  co_return out;
}

Task<AuthResponse> BackendAuth::signInWithPassword(std::string email, std::string password) {
  co_await initialize();
  Json body = {{"email", email}, {"password", password}};
  Session session = co_await _requestToken("password", std::move(body));
  AuthResponse out{session, session.user};
  co_await _adopt(std::move(session), AuthChangeEvent::signedIn);
  co_return out;
}

Task<void> BackendAuth::resetPasswordForEmail(std::string email, std::optional<std::string> redirectTo) {
  co_await initialize();
  Json body = {{"email", email}};
  QueryParameters query;
  if (redirectTo) query.emplace_back("redirect_to", *redirectTo);
  co_await _send("POST", "/auth/v1/recover", std::move(query), std::move(body), std::nullopt);
}

std::string BackendAuth::getOAuthSignInUrl(std::string provider, std::string redirectTo) {
  std::string verifier = pkce::generateVerifier();
  const std::string challenge = pkce::challengeFor(verifier);
  _codeVerifier = std::move(verifier);
  return appendQuery(_options.url + "/auth/v1/authorize", {{"provider", provider},
                                                           {"redirect_to", redirectTo},
                                                           {"code_challenge", challenge},
                                                           {"code_challenge_method", "s256"}});
}

Task<AuthResponse> BackendAuth::exchangeCodeForSession(std::string authCode) {
  co_await initialize();
  if (!_codeVerifier) throw AuthError("No sign-in is waiting for a code", 0, "pkce_verifier_missing");
  const std::string verifier = *_codeVerifier;
  Json body = {{"auth_code", authCode}, {"code_verifier", verifier}};
  Session session = co_await _requestToken("pkce", std::move(body));
  // Used up, unless a newer sign-in replaced it meanwhile.
  if (_codeVerifier == verifier) _codeVerifier.reset();
  AuthResponse out{session, session.user};
  co_await _adopt(std::move(session), AuthChangeEvent::signedIn);
  co_return out;
}

Task<AuthResponse> BackendAuth::setSessionFromTokens(std::string accessToken, std::string refreshToken,
                                                     std::int64_t expiresIn, std::optional<std::int64_t> expiresAt,
                                                     std::function<bool(const BackendUser&)> accept) {
  co_await initialize();
  constexpr const char* kSessionOpen = "A session is open; tokens from outside do not replace it";
  if (_session) throw AuthTokensRefusedError(kSessionOpen);
  HttpResponse response = co_await _send("GET", "/auth/v1/user", QueryParameters(), std::nullopt, accessToken);
  Json json = {{"access_token", accessToken},
               {"refresh_token", refreshToken},
               {"token_type", "bearer"},
               {"expires_in", expiresIn},
               {"user", parseObject(response, "user")}};
  if (expiresAt) json["expires_at"] = *expiresAt;
  Session session = Session::fromJson(json);
  // Someone may have signed in while the user was read.
  if (_session) throw AuthTokensRefusedError(kSessionOpen);
  if (accept && !accept(session.user)) throw AuthTokensRefusedError("The tokens belong to an account nobody expected");
  AuthResponse out{session, session.user};
  co_await _adopt(std::move(session), AuthChangeEvent::signedIn);
  co_return out;
}

Task<Session> BackendAuth::refreshSession() {
  co_await initialize();
  co_return co_await _refreshShared();
}

Task<Session> BackendAuth::_refreshShared() {
  if (!_session) throw AuthSessionMissingError();
  auto refreshOnce = [this] { return _refreshOnce(); };
  co_return co_await _refresh.run(refreshOnce);
}

Task<Session> BackendAuth::_refreshOnce() {
  if (!_session) throw AuthSessionMissingError();
  const std::uint64_t generation = _generation;
  Json body = {{"refresh_token", _session->refreshToken}};
  Captured<Session> refreshed = co_await captureFailure(_requestToken("refresh_token", std::move(body)));
  if (_generation != generation) {
    // Signed in or out meanwhile: these tokens belong to a session that is no longer ours.
    if (!_session) throw AuthSessionMissingError();
    co_return *_session;
  }
  if (refreshed.failure) {
    if (failureIs<AuthError>(refreshed.failure) && !failureIs<AuthRetryableFetchError>(refreshed.failure)) {
      AppLogger::info(kTag, "The backend refused the refresh token; signing out");
      co_await _forget(AuthChangeEvent::signedOut);
    }
    std::rethrow_exception(refreshed.failure);
  }
  co_await _adopt(*refreshed.value, AuthChangeEvent::tokenRefreshed);
  co_return std::move(*refreshed.value);
}

Task<std::optional<Session>> BackendAuth::freshSession() {
  co_await initialize();
  if (!_session || !_session->expiresWithin(_options.refreshMargin)) co_return _session;
  try {
    co_return co_await _refreshShared();
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Session refresh failed", e.what());
  }
  co_return _session;
}

Task<BackendUser> BackendAuth::getUser() {
  std::optional<Session> session = co_await freshSession();
  if (!session) throw AuthSessionMissingError();
  HttpResponse response = co_await _send("GET", "/auth/v1/user", QueryParameters(), std::nullopt, session->accessToken);
  BackendUser user = BackendUser::fromJson(parseObject(response, "user"));
  if (_session && _session->user.id == user.id && !(_session->user == user)) {
    _session->user = user;
    co_await _persist();
    _announce(AuthChangeEvent::userUpdated);
  }
  co_return user;
}

Task<void> BackendAuth::signOut() {
  co_await initialize();
  if (_session) {
    const std::string accessToken = _session->accessToken;
    try {
      co_await _send("POST", "/auth/v1/logout", QueryParameters(), std::nullopt, accessToken);
    } catch (const std::exception& e) {
      // The user asked to leave: the local session goes whatever the backend says.
      AppLogger::warning(kTag, "Sign-out request failed; signing out locally", e.what());
    }
  }
  co_await _forget(AuthChangeEvent::signedOut);
}

BackendAuth::Subscription BackendAuth::onAuthStateChange(std::function<void(const AuthState&)> onState,
                                                         std::function<void(std::exception_ptr)> onError) {
  Subscription subscription;
  auto listener = std::make_shared<Subscription::Listener>();
  listener->onState = std::move(onState);
  listener->onError = std::move(onError);
  subscription._listener = listener;
  subscription._states = _states.listen([listener](const AuthState& state) {
    if (!listener->active) return;
    if (state.event == AuthChangeEvent::initialSession && listener->initialDone) return;
    listener->initialDone = true;
    listener->onState(state);
  });
  if (listener->onError) {
    subscription._errors = _errors.listen([listener](const std::exception_ptr& error) {
      if (listener->active && !listener->initialDone) listener->onError(error);
    });
  }
  if (_initialized) {
    postToMain([this, listener, alive = _alive] {
      if (!*alive || !listener->active || listener->initialDone) return;
      listener->initialDone = true;
      if (_initError && listener->onError) listener->onError(_initError);
      if (!listener->active) return;
      listener->onState(AuthState{AuthChangeEvent::initialSession, _session});
    });
  }
  return subscription;
}

Task<Session> BackendAuth::_requestToken(std::string grantType, Json body) {
  QueryParameters query = {{"grant_type", grantType}};
  HttpResponse response = co_await _send("POST", "/auth/v1/token", std::move(query), std::move(body), std::nullopt);
  try {
    co_return Session::fromJson(parseObject(response, "token answer"));
  } catch (const std::invalid_argument&) {
    throw AuthError("Unreadable token answer from the authentication service", response.status);
  }
}

Task<HttpResponse> BackendAuth::_send(std::string method, std::string path, QueryParameters query,
                                      std::optional<Json> body, std::optional<std::string> bearer) {
  HttpRequest request;
  request.method = method;
  request.url = query.empty() ? _options.url + path : appendQuery(_options.url + path, query);
  request.headers.emplace_back("apikey", _options.anonKey);
  const std::string& token = bearer ? *bearer : _options.anonKey;
  if (!token.empty()) request.headers.emplace_back("Authorization", "Bearer " + token);
  if (body) {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = body->dump();
  }
  HttpResponse response;
  try {
    response = co_await _http->send(std::move(request));
  } catch (const HttpTransportError& e) {
    AppLogger::debug(kTag, method + " " + path + " got no answer: " + e.what());
    throw AuthRetryableFetchError(e.what(), 0);
  }
  if (response.isSuccess()) co_return response;
  AuthError error = authErrorFrom(response);  // throws the retryable kind for 5xx
  AppLogger::debug(kTag, method + " " + path + " answered " + std::to_string(response.status) +
                             (error.code() ? " (" + *error.code() + ")" : std::string()));
  throw error;
}

Task<void> BackendAuth::_adopt(Session session, AuthChangeEvent event) {
  _session = std::move(session);
  ++_generation;
  co_await _persist();
  _announce(event);
}

Task<void> BackendAuth::_forget(AuthChangeEvent event) {
  _session.reset();
  ++_generation;
  co_await _persist();
  _announce(event);
}

Task<void> BackendAuth::_persist() {
  // The session as it is now; a later change persists again after this one.
  std::optional<std::string> text;
  if (_session) text = _session->toJson().dump();
  try {
    if (text)
      co_await _store->write(_options.storageKey, std::move(*text));
    else
      co_await _store->remove(_options.storageKey);
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Could not store the session", e.what());
  }
}

void BackendAuth::_announce(AuthChangeEvent event) {
  if (!_initialized) return;  // initialSession will carry the state
  _states.add(AuthState{event, _session});
}

}  // namespace tovra
