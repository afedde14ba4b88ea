// GoogleOAuthLoopback: signs a Google account in through the user's browser for the calendar and mail
// integrations. begin(scope) opens a one-shot listener on 127.0.0.1 (a free port) and gives the consent
// page's address; the browser comes back to the listener with a code, which is exchanged (PKCE) for
// tokens. refresh() renews an access token.
//
// The consent address carries a random `state`: only a GET to the listener's root that brings it back
// is taken (a code is exchanged; none, as after a refusal, shows the cancelled page and ends without
// tokens). Anything else reaching the port is refused and the wait goes on. The listener closes, dropping
// its connections, on every end: tokens, none, the time-out (300 s) or cancel. Nothing is logged: codes,
// verifiers and tokens are secrets, and the addresses carry them.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/core/async/completer.h"
#include "app/core/async/scheduler.h"
#include "app/core/async/task.h"
#include "app/services/integrations/google_oauth_tokens.h"
#include "app/services/integrations/token_refresh_outcome.h"

namespace tovra {

class HttpClient;
class SignInListener;

// The app's Google desktop OAuth client and Google's hosts.
struct GoogleOAuthClient {
  std::string clientId;
  std::string clientSecret;
  std::string accountsHost = "https://accounts.google.com";  // the consent page
  std::string oauthHost = "https://oauth2.googleapis.com";   // the token endpoint
};

class PendingGoogleAuthorization {
 public:
  PendingGoogleAuthorization(std::string authorizationUrl, std::shared_ptr<SignInListener> listener,
                             Completer<std::optional<GoogleOAuthTokens>> result)
      : _authorizationUrl(std::move(authorizationUrl)), _listener(std::move(listener)), _result(std::move(result)) {}

  // The consent page to open in the browser.
  const std::string& authorizationUrl() const { return _authorizationUrl; }
  // The granted tokens, or none (refused, cancelled, timed out, exchange failed). One waiter at a time.
  Task<std::optional<GoogleOAuthTokens>> result() const;
  // Closes the listener at once; the result becomes none unless an exchange already runs.
  Task<void> cancel() const;

 private:
  std::string _authorizationUrl;
  std::shared_ptr<SignInListener> _listener;
  Completer<std::optional<GoogleOAuthTokens>> _result;
};

class GoogleOAuthLoopback {
 public:
  static constexpr Duration kTimeout = std::chrono::seconds(300);

  GoogleOAuthLoopback(GoogleOAuthClient client, std::shared_ptr<HttpClient> http = nullptr,
                      Duration timeout = kTimeout);

  // `scope`: one or more scopes separated by single blanks. Throws SignInNotConfiguredError without a
  // client id or secret, std::runtime_error when no listener can be opened.
  Task<PendingGoogleAuthorization> begin(std::string scope);
  // A new access token for `refreshToken`; the sent refresh token is kept when the answer has none.
  // None for any status but 200 or a malformed answer (and without a client configured); a transport
  // failure reaches the caller.
  Task<std::optional<GoogleOAuthTokens>> refresh(std::string refreshToken);
  // The same request, told apart: a refused grant from any other answer and from no answer. Without a
  // client configured: failed, no request.
  Task<TokenRefreshOutcome> refreshGrant(std::string refreshToken);

  // The page the browser shows when it comes back.
  static std::string responseHtml(bool gotCode);

 private:
  GoogleOAuthClient _client;
  std::shared_ptr<HttpClient> _http;
  Duration _timeout;
};

}  // namespace tovra
