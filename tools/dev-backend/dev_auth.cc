#include "tools/dev-backend/dev_auth.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

#include "app/core/http/url.h"
#include "app/core/ids/uuid.h"
#include "app/platform/backend/pkce.h"
#include "tools/dev-backend/dev_http.h"
#include "tools/dev-backend/password_hash.h"

namespace tovra::devbackend {
namespace {

constexpr std::int64_t kAuthCodeLifetimeSeconds = 300;
constexpr std::size_t kMinimumPasswordLength = 6;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string normalisedEmail(const std::string& email) { return lower(trim(email)); }

bool looksLikeEmail(const std::string& email) {
  const auto at = email.find('@');
  return at != std::string::npos && at > 0 && email.find('.', at) != std::string::npos && email.back() != '.' &&
         email.find_first_of(" \t\r\n") == std::string::npos;
}

std::optional<std::string> textField(const Json& body, const char* key) {
  if (!body.is_object()) return std::nullopt;
  auto it = body.find(key);
  if (it == body.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Sign-in redirects go back to this machine or into the app's own scheme, never to another web site.
bool isAllowedRedirect(const std::string& target) {
  GUri* uri = g_uri_parse(target.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  const std::string scheme = lower(g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "");
  const std::string host = lower(g_uri_get_host(uri) ? g_uri_get_host(uri) : "");
  g_uri_unref(uri);
  if (scheme == "http" || scheme == "https") return host == "127.0.0.1" || host == "localhost" || host == "::1";
  return !scheme.empty() && scheme != "javascript" && scheme != "data" && scheme != "file" && scheme != "vbscript";
}

std::string randomPassword() {
  // Letters, a digit and a symbol, so it also passes the sign-up form's rules.
  return "Demo-" + pkce::randomToken(9) + "7";
}

}  // namespace

DevAuth::DevAuth(DevStore& store, Options options) : _store(&store), _options(std::move(options)) {}

LoopbackResponse DevAuth::handle(const LoopbackRequest& request) {
  const std::string& path = request.path;
  const std::string& method = request.method;
  if (path == "/auth/v1/signup" && method == "POST") return _signUp(request);
  if (path == "/auth/v1/token" && method == "POST") return _token(request);
  if (path == "/auth/v1/recover" && method == "POST") return _recover(request);
  if (path == "/auth/v1/logout" && method == "POST") return _logout(request);
  if (path == "/auth/v1/user" && method == "GET") return _user(request);
  if (path == "/auth/v1/authorize" && method == "GET") return _authorizePage(request);
  if (path == "/auth/v1/authorize" && method == "POST") return _authorizeSubmit(request);
  return authFailure(404, "not_found", "Not found");
}

DevAuth::Caller DevAuth::identify(const LoopbackRequest& request) {
  auto token = bearerToken(request);
  if (!token || (!_options.anonKey.empty() && *token == _options.anonKey)) return Caller{};
  auto row = _store->db().queryOne(
      "SELECT a.user_id FROM access_tokens a JOIN auth_sessions s ON s.id = a.session_id "
      "WHERE a.token_hash = ? AND a.expires_at > ? AND s.ended = 0",
      {sha256Hex(*token), nowSeconds()});
  if (!row) return Caller{std::nullopt, restFailure(401, "PGRST301", "JWT expired")};
  return Caller{row->getText("user_id"), std::nullopt};
}

std::optional<std::string> DevAuth::userIdForEmail(const std::string& email) {
  auto row = _store->db().queryOne("SELECT id FROM users WHERE email = ?", {normalisedEmail(email)});
  if (!row) return std::nullopt;
  return row->getText("id");
}

std::string DevAuth::seedAccount(const std::string& email) {
  const std::string password = randomPassword();
  if (auto id = userIdForEmail(email)) {
    _store->db().execute("UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?",
                         {hashPassword(password, _options.passwordIterations), isoNow(), *id});
  } else {
    _createUser(email, password, "email", isoNow());
  }
  return password;
}

std::string DevAuth::_createUser(const std::string& email, const std::optional<std::string>& password,
                                 const std::string& provider, const std::string& now) {
  const std::string id = Uuid::v4();
  sqlite::Value hash = nullptr;
  if (password) hash = hashPassword(*password, _options.passwordIterations);
  _store->db().execute(
      "INSERT INTO users(id, email, password_hash, provider, created_at, updated_at, last_sign_in_at) "
      "VALUES (?, ?, ?, ?, ?, ?, NULL)",
      {id, normalisedEmail(email), hash, provider, now, now});
  return id;
}

LoopbackResponse DevAuth::_signUp(const LoopbackRequest& request) {
  const Json body = Json::parse(request.body, nullptr, false);
  const std::string email = normalisedEmail(textField(body, "email").value_or(""));
  const std::string password = textField(body, "password").value_or("");
  if (!looksLikeEmail(email)) return authFailure(400, "validation_failed", "Unable to validate email address: invalid format");
  if (password.size() < kMinimumPasswordLength)
    return authFailure(422, "weak_password", "Password should be at least 6 characters.");
  if (userIdForEmail(email)) return authFailure(422, "user_already_exists", "User already registered");
  // No mail goes out from a local backend: the address counts as confirmed and the session starts at once.
  // The first sign-in is the sign-up itself: both times are the same text.
  const std::string now = isoNow();
  const std::string userId = _createUser(email, password, "email", now);
  return jsonAnswer(200, _newSession(userId, now));
}

LoopbackResponse DevAuth::_token(const LoopbackRequest& request) {
  const std::string grant = request.queryValue("grant_type").value_or("");
  const Json body = Json::parse(request.body, nullptr, false);
  if (grant == "password") return _passwordGrant(body);
  if (grant == "refresh_token") return _refreshGrant(body);
  if (grant == "pkce") return _pkceGrant(body);
  return authFailure(400, "unsupported_grant_type", "Unsupported grant type");
}

LoopbackResponse DevAuth::_passwordGrant(const Json& body) {
  const std::string email = normalisedEmail(textField(body, "email").value_or(""));
  const std::string password = textField(body, "password").value_or("");
  auto row = _store->db().queryOne("SELECT id, password_hash FROM users WHERE email = ?", {email});
  const auto stored = row ? row->getText("password_hash") : std::nullopt;
  if (!row || !stored || !verifyPassword(password, *stored))
    return authFailure(400, "invalid_credentials", "Invalid login credentials");
  return jsonAnswer(200, _newSession(*row->getText("id")));
}

LoopbackResponse DevAuth::_refreshGrant(const Json& body) {
  const std::string token = textField(body, "refresh_token").value_or("");
  auto row = _store->db().queryOne(
      "SELECT r.session_id, r.used, s.user_id, s.ended FROM refresh_tokens r JOIN auth_sessions s ON s.id = r.session_id "
      "WHERE r.token_hash = ?",
      {sha256Hex(token)});
  if (!row) return authFailure(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
  if (row->getInt("ended").value_or(0) != 0) return authFailure(400, "session_not_found", "Invalid Refresh Token: Session Expired");
  if (row->getInt("used").value_or(0) != 0)
    return authFailure(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
  const std::string sessionId = *row->getText("session_id");
  const std::string userId = *row->getText("user_id");
  Json answer;
  _store->db().transaction([&] {
    _store->db().execute("UPDATE refresh_tokens SET used = 1 WHERE token_hash = ?", {sha256Hex(token)});
    answer = _issueTokens(userId, sessionId);
  });
  return jsonAnswer(200, answer);
}

LoopbackResponse DevAuth::_pkceGrant(const Json& body) {
  const std::string code = textField(body, "auth_code").value_or("");
  const std::string verifier = textField(body, "code_verifier").value_or("");
  const std::string codeHash = sha256Hex(code);
  auto row = _store->db().queryOne("SELECT user_id, challenge FROM auth_codes WHERE code_hash = ? AND expires_at > ?",
                                   {codeHash, nowSeconds()});
  if (!row) return authFailure(404, "flow_state_not_found", "invalid flow state, no valid flow state found");
  if (verifier.empty() || pkce::challengeFor(verifier) != row->getText("challenge"))
    return authFailure(400, "bad_code_verifier", "code challenge does not match previously saved code verifier");
  _store->db().execute("DELETE FROM auth_codes WHERE code_hash = ?", {codeHash});
  return jsonAnswer(200, _newSession(*row->getText("user_id")));
}

LoopbackResponse DevAuth::_recover(const LoopbackRequest& request) {
  const Json body = Json::parse(request.body, nullptr, false);
  const std::string email = normalisedEmail(textField(body, "email").value_or(""));
  if (!looksLikeEmail(email)) return authFailure(400, "validation_failed", "Unable to validate email address: invalid format");
  // No mail leaves this machine; the request log shows that it was asked for. The answer is the same
  // whether or not the address has an account.
  return jsonAnswer(200, Json::object());
}

LoopbackResponse DevAuth::_logout(const LoopbackRequest& request) {
  auto token = bearerToken(request);
  if (!token) return authFailure(401, "no_authorization", "This endpoint requires a Bearer token");
  auto row = _store->db().queryOne("SELECT session_id FROM access_tokens WHERE token_hash = ? AND expires_at > ?",
                                   {sha256Hex(*token), nowSeconds()});
  if (!row) return authFailure(401, "bad_jwt", "invalid JWT: token is expired or unknown");
  const std::string sessionId = *row->getText("session_id");
  _store->db().transaction([&] {
    _store->db().execute("UPDATE auth_sessions SET ended = 1 WHERE id = ?", {sessionId});
    _store->db().execute("UPDATE refresh_tokens SET used = 1 WHERE session_id = ?", {sessionId});
    _store->db().execute("DELETE FROM access_tokens WHERE session_id = ?", {sessionId});
  });
  return LoopbackResponse{204, {}, ""};
}

LoopbackResponse DevAuth::_user(const LoopbackRequest& request) {
  Caller caller = identify(request);
  if (!caller.userId) return authFailure(401, "bad_jwt", "invalid JWT: token is expired or unknown");
  return jsonAnswer(200, _userJson(*caller.userId));
}

LoopbackResponse DevAuth::_authorizePage(const LoopbackRequest& request) {
  const std::string provider = request.queryValue("provider").value_or("");
  const std::string redirect = request.queryValue("redirect_to").value_or("");
  const std::string challenge = request.queryValue("code_challenge").value_or("");
  const std::string method = lower(request.queryValue("code_challenge_method").value_or(""));
  if (provider.empty()) return authFailure(400, "validation_failed", "Unsupported provider: provider is missing");
  if (!isAllowedRedirect(redirect)) return authFailure(400, "validation_failed", "redirect_to is not allowed");
  if (challenge.empty() || method != "s256")
    return authFailure(400, "validation_failed", "PKCE with code_challenge_method s256 is required");
  auto hidden = [](const char* name, const std::string& value) {
    return std::string("<input type=\"hidden\" name=\"") + name + "\" value=\"" + htmlEscape(value) + "\">";
  };
  std::string page =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Local sign-in</title></head>"
      "<body style=\"font-family: sans-serif; max-width: 28em; margin: 4em auto;\">"
      "<h1>Local development sign-in</h1><p>This backend stands in for " + htmlEscape(provider) +
      ". Enter the e-mail address to sign in as; an account is created when none exists.</p>"
      "<form method=\"post\" action=\"/auth/v1/authorize\">" +
      hidden("provider", provider) + hidden("redirect_to", redirect) + hidden("code_challenge", challenge) +
      hidden("code_challenge_method", method) +
      "<p><input type=\"email\" name=\"email\" required autofocus placeholder=\"you@example.com\"></p>"
      "<p><button type=\"submit\">Sign in</button></p></form></body></html>";
  return LoopbackResponse{200, {{"Content-Type", "text/html; charset=utf-8"}}, page};
}

LoopbackResponse DevAuth::_authorizeSubmit(const LoopbackRequest& request) {
  std::string provider, redirect, challenge, method, email;
  for (const auto& [key, value] : parseQuery(request.body)) {
    if (key == "provider") provider = value;
    else if (key == "redirect_to") redirect = value;
    else if (key == "code_challenge") challenge = value;
    else if (key == "code_challenge_method") method = lower(value);
    else if (key == "email") email = normalisedEmail(value);
  }
  if (provider.empty() || !isAllowedRedirect(redirect) || challenge.empty() || method != "s256")
    return authFailure(400, "validation_failed", "Invalid sign-in request");
  if (!looksLikeEmail(email)) return authFailure(400, "validation_failed", "Unable to validate email address: invalid format");
  std::string userId = userIdForEmail(email).value_or("");
  if (userId.empty()) userId = _createUser(email, std::nullopt, provider, isoNow());
  const std::string code = pkce::randomToken(24);
  _store->db().execute("INSERT INTO auth_codes(code_hash, user_id, challenge, expires_at) VALUES (?, ?, ?, ?)",
                       {sha256Hex(code), userId, challenge, nowSeconds() + kAuthCodeLifetimeSeconds});
  const std::string location = appendQuery(redirect, {{"code", code}});
  return LoopbackResponse{302, {{"Location", location}, {"Content-Type", "text/plain"}}, "Redirecting"};
}

Json DevAuth::_newSession(const std::string& userId, std::optional<std::string> signInAt) {
  Json answer;
  _store->db().transaction([&] {
    const std::string now = signInAt.value_or(isoNow());
    _store->db().execute("UPDATE users SET last_sign_in_at = ?, updated_at = ? WHERE id = ?", {now, now, userId});
    const std::string sessionId = Uuid::v4();
    _store->db().execute("INSERT INTO auth_sessions(id, user_id, created_at) VALUES (?, ?, ?)", {sessionId, userId, now});
    answer = _issueTokens(userId, sessionId);
  });
  return answer;
}

Json DevAuth::_issueTokens(const std::string& userId, const std::string& sessionId) {
  const std::string accessToken = pkce::randomToken(32);
  const std::string refreshToken = pkce::randomToken(24);
  const std::int64_t lifetime = _options.accessTokenLifetime.count();
  const std::int64_t expiresAt = nowSeconds() + lifetime;
  _store->db().execute("INSERT INTO access_tokens(token_hash, session_id, user_id, expires_at) VALUES (?, ?, ?, ?)",
                       {sha256Hex(accessToken), sessionId, userId, expiresAt});
  _store->db().execute("INSERT INTO refresh_tokens(token_hash, session_id) VALUES (?, ?)", {sha256Hex(refreshToken), sessionId});
  return Json{{"access_token", accessToken},
              {"token_type", "bearer"},
              {"expires_in", lifetime},
              {"expires_at", expiresAt},
              {"refresh_token", refreshToken},
              {"user", _userJson(userId)}};
}

Json DevAuth::_userJson(const std::string& userId) {
  auto row = _store->db().queryOne(
      "SELECT id, email, provider, created_at, updated_at, last_sign_in_at FROM users WHERE id = ?", {userId});
  if (!row) return Json(nullptr);
  const std::string provider = row->getText("provider").value_or("email");
  auto textOrNull = [&row](const char* column) -> Json {
    auto value = row->getText(column);
    return value ? Json(*value) : Json(nullptr);
  };
  return Json{{"id", *row->getText("id")},
              {"aud", "authenticated"},
              {"role", "authenticated"},
              {"email", textOrNull("email")},
              {"email_confirmed_at", textOrNull("created_at")},
              {"phone", ""},
              {"last_sign_in_at", textOrNull("last_sign_in_at")},
              {"app_metadata", Json{{"provider", provider}, {"providers", Json::array({provider})}}},
              {"user_metadata", Json::object()},
              {"created_at", textOrNull("created_at")},
              {"updated_at", textOrNull("updated_at")}};
}

}  // namespace tovra::devbackend
