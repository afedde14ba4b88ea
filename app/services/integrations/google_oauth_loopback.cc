#include "app/services/integrations/google_oauth_loopback.h"

#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/async/spawn.h"
#include "app/core/http/http_client.h"
#include "app/platform/backend/pkce.h"
#include "app/services/integrations/oauth_form.h"
#include "app/services/integrations/pkce_pair.h"
#include "app/services/integrations/sign_in_listener.h"
#include "app/services/integrations/sign_in_not_configured_error.h"
#include "app/services/integrations/sign_in_pages.h"

namespace tovra {
namespace {

constexpr const char* kTag = "GoogleOAuthLoopback";

bool sameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Takes the one redirect that brings the state back; everything else is refused and the wait goes on.
LoopbackResponse answerRedirect(SignInListener& listener, const std::string& state, bool& answered,
                                const LoopbackRequest& request) {
  if (answered || request.method != "GET" || request.path != "/") return signInNotFound();
  const std::optional<std::string> sentState = request.queryValue("state");
  if (!sentState || !sameText(*sentState, state)) {
    LoopbackResponse refused = LoopbackResponse::text(400, "Bad request");
    refused.headers.emplace_back("Connection", "close");
    return refused;
  }
  answered = true;
  std::optional<std::string> code = request.queryValue("code");
  if (code && code->empty()) code.reset();
  const bool gotCode = code.has_value();
  listener.finish(std::move(code));
  return signInPageResponse(GoogleOAuthLoopback::responseHtml(gotCode));
}

Task<std::optional<GoogleOAuthTokens>> exchangeCode(std::shared_ptr<HttpClient> http, GoogleOAuthClient client,
                                                    std::string code, std::string redirectUri, std::string verifier) {
  const QueryParameters form = {{"client_id", client.clientId},
                                {"client_secret", client.clientSecret},
                                {"code", code},
                                {"code_verifier", verifier},
                                {"grant_type", "authorization_code"},
                                {"redirect_uri", redirectUri}};
  HttpRequest request = formPost(client.oauthHost + "/token", form);
  const HttpResponse response = co_await http->send(std::move(request));
  if (response.status != 200) co_return std::nullopt;
  co_return GoogleOAuthTokens::fromTokenAnswer(response.body);
}

Task<void> awaitRedirectAndExchange(std::shared_ptr<HttpClient> http, GoogleOAuthClient client,
                                    std::shared_ptr<SignInListener> listener, std::string redirectUri,
                                    std::string verifier, Completer<std::optional<GoogleOAuthTokens>> result) {
  std::optional<GoogleOAuthTokens> tokens;
  const std::optional<std::string> code = co_await listener->outcome();
  if (code) {
    Captured<std::optional<GoogleOAuthTokens>> exchanged =
        co_await captureFailure(exchangeCode(http, client, *code, redirectUri, verifier));
    // Any failure of the exchange (no answer, a refused code) ends the sign-in without tokens.
    if (exchanged.value) tokens = std::move(*exchanged.value);
  }
  listener->close();
  result.complete(std::move(tokens));
}

}  // namespace

Task<std::optional<GoogleOAuthTokens>> PendingGoogleAuthorization::result() const {
  Completer<std::optional<GoogleOAuthTokens>> result = _result;
  co_return co_await result.future();
}

Task<void> PendingGoogleAuthorization::cancel() const {
  _listener->close();
  co_return;
}

GoogleOAuthLoopback::GoogleOAuthLoopback(GoogleOAuthClient client, std::shared_ptr<HttpClient> http, Duration timeout)
    : _client(std::move(client)), _http(http ? std::move(http) : std::make_shared<HttpClient>()), _timeout(timeout) {}

std::string GoogleOAuthLoopback::responseHtml(bool gotCode) {
  return signInPage(gotCode ? kSignInDoneMessage : kSignInCancelledMessage);
}

Task<PendingGoogleAuthorization> GoogleOAuthLoopback::begin(std::string scope) {
  if (_client.clientId.empty() || _client.clientSecret.empty()) throw SignInNotConfiguredError("Google");
  const PkcePair pkce = PkcePair::generate();
  auto listener = std::make_shared<SignInListener>(0);
  const std::string redirectUri = listener->baseUrl();
  const std::string state = pkce::randomToken(24);
  auto answered = std::make_shared<bool>(false);
  SignInListener* raw = listener.get();  // the server, and so its handler, dies with the listener
  listener->server().handle("/", [raw, state, answered](const LoopbackRequest& request) {
    return answerRedirect(*raw, state, *answered, request);
  });
  const std::string authorizationUrl = withFormQuery(_client.accountsHost + "/o/oauth2/v2/auth",
                                                     {{"client_id", _client.clientId},
                                                      {"redirect_uri", redirectUri},
                                                      {"response_type", "code"},
                                                      {"scope", scope},
                                                      {"code_challenge", pkce.codeChallenge},
                                                      {"code_challenge_method", PkcePair::kMethod},
                                                      {"access_type", "offline"},
                                                      {"prompt", "consent"},
                                                      {"state", state}});
  listener->restartIdleTimer(_timeout);
  Completer<std::optional<GoogleOAuthTokens>> result;
  spawn(awaitRedirectAndExchange(_http, _client, listener, redirectUri, pkce.codeVerifier, result), kTag);
  co_return PendingGoogleAuthorization(authorizationUrl, listener, result);
}

Task<std::optional<GoogleOAuthTokens>> GoogleOAuthLoopback::refresh(std::string refreshToken) {
  if (_client.clientId.empty() || _client.clientSecret.empty()) co_return std::nullopt;
  const QueryParameters form = {{"client_id", _client.clientId},
                                {"client_secret", _client.clientSecret},
                                {"refresh_token", refreshToken},
                                {"grant_type", "refresh_token"}};
  HttpRequest request = formPost(_client.oauthHost + "/token", form);
  std::shared_ptr<HttpClient> http = _http;
  const HttpResponse response = co_await http->send(std::move(request));
  if (response.status != 200) co_return std::nullopt;
  std::optional<GoogleOAuthTokens> tokens = GoogleOAuthTokens::fromTokenAnswer(response.body);
  if (tokens && !tokens->refreshToken) tokens->refreshToken = std::move(refreshToken);
  co_return tokens;
}

Task<TokenRefreshOutcome> GoogleOAuthLoopback::refreshGrant(std::string refreshToken) {
  if (_client.clientId.empty() || _client.clientSecret.empty()) co_return TokenRefreshOutcome::failed(0);
  const QueryParameters form = {{"client_id", _client.clientId},
                                {"client_secret", _client.clientSecret},
                                {"refresh_token", refreshToken},
                                {"grant_type", "refresh_token"}};
  HttpRequest request = formPost(_client.oauthHost + "/token", form);
  co_return co_await requestTokenRefresh(_http, std::move(request), std::move(refreshToken));
}

}  // namespace tovra
