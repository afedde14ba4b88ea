#include "app/services/integrations/microsoft_graph_connection.h"

#include "app/core/async/capture_failure.h"
#include "app/core/async/scheduler.h"
#include "app/core/http/http_client.h"
#include "app/core/time/date_time.h"
#include "app/platform/credentials/credential_store.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/integrations/integration_revocations.h"
#include "app/services/integrations/oauth_form.h"
#include "app/services/integrations/pkce_pair.h"

namespace tovra {

MicrosoftGraphConnection::MicrosoftGraphConnection(MicrosoftGraphIntegration integration, std::string clientId,
                                                   MicrosoftHosts hosts, PreferencesStore& preferences,
                                                   std::shared_ptr<CredentialStore> credentials,
                                                   std::shared_ptr<HttpClient> http,
                                                   IntegrationRevocations* revocations)
    : _integration(std::move(integration)),
      _clientId(std::move(clientId)),
      _hosts(std::move(hosts)),
      _preferences(preferences),
      _credentials(std::move(credentials)),
      _http(http ? std::move(http) : std::make_shared<HttpClient>()),
      _revocations(revocations) {}

namespace {
std::string nativeClientRedirect(const MicrosoftHosts& hosts) { return hosts.login + "/common/oauth2/nativeclient"; }
std::string tokenEndpoint(const MicrosoftHosts& hosts) { return hosts.login + "/common/oauth2/v2.0/token"; }
}  // namespace

std::string MicrosoftGraphConnection::buildAuthorizeUrl() {
  const PkcePair pkce = PkcePair::generate();
  _verifier = pkce.codeVerifier;
  return withFormQuery(_hosts.login + "/common/oauth2/v2.0/authorize",
                       {{"client_id", _clientId},
                        {"response_type", "code"},
                        {"redirect_uri", nativeClientRedirect(_hosts)},
                        {"response_mode", "query"},
                        {"scope", _integration.scope},
                        {"code_challenge", pkce.codeChallenge},
                        {"code_challenge_method", PkcePair::kMethod}});
}

Task<bool> MicrosoftGraphConnection::exchangeCode(std::string code) {
  if (!_verifier || _clientId.empty()) co_return false;
  HttpRequest request = formPost(tokenEndpoint(_hosts), {{"client_id", _clientId},
                                                         {"grant_type", "authorization_code"},
                                                         {"code", code},
                                                         {"redirect_uri", nativeClientRedirect(_hosts)},
                                                         {"code_verifier", *_verifier}});
  std::shared_ptr<HttpClient> http = _http;
  const HttpResponse response = co_await http->send(std::move(request));
  if (response.status != 200) co_return false;
  std::optional<GoogleOAuthTokens> tokens = GoogleOAuthTokens::fromTokenAnswer(response.body);
  if (!tokens) co_return false;
  const std::uint64_t generation = ++_generation;
  co_await _persistTokens(std::move(*tokens), generation);
  co_return true;
}

Task<void> MicrosoftGraphConnection::_persistTokens(GoogleOAuthTokens tokens, std::uint64_t generation) {
  co_await _credentials->write(_integration.accessTokenKey, tokens.accessToken);
  // A disconnect or sign-in begun meanwhile owns the tokens from here on.
  if (generation != _generation) co_return;
  // An answer without a refresh token keeps the stored one.
  if (tokens.refreshToken) co_await _credentials->write(_integration.refreshTokenKey, *tokens.refreshToken);
  if (generation != _generation) co_return;
  _preferences.setInt(_integration.expiresAtKey, DateTime::now().millisecondsSinceEpoch() + tokens.expiresIn * 1000);
}

Task<bool> MicrosoftGraphConnection::isConnected() {
  const std::optional<std::string> refreshToken = co_await _credentials->read(_integration.refreshTokenKey);
  co_return refreshToken.has_value();
}

Task<void> MicrosoftGraphConnection::disconnect() {
  // Bumped before the first await: a refresh answered while the removes run must not write back.
  ++_generation;
  co_await _credentials->remove(_integration.accessTokenKey);
  co_await _credentials->remove(_integration.refreshTokenKey);
  _preferences.remove(_integration.expiresAtKey);
  _preferences.remove(_integration.accountKey);
  // The events its calendar sync kept from coming back as tasks stay, for when it is connected again.
}

Task<void> MicrosoftGraphConnection::_forget() {
  co_await disconnect();
  if (_revocations) _revocations->publish({_integration.providerId, std::nullopt});
}

Task<StoredAccessToken> MicrosoftGraphConnection::validAccessToken() {
  std::optional<std::string> token = co_await _credentials->read(_integration.accessTokenKey);
  const std::optional<std::int64_t> expiresAt = _preferences.getInt(_integration.expiresAtKey);
  if (!token || !expiresAt) co_return StoredAccessToken{};
  // Refreshed from the expiry on, not only after it.
  const bool expired = !(DateTime::now().millisecondsSinceEpoch() < *expiresAt);
  co_return StoredAccessToken{std::move(token), expired};
}

Task<TokenRefreshOutcome> MicrosoftGraphConnection::refreshAccessToken() {
  return _refresh.run([this] { return _refreshOnce(); });
}

Task<TokenRefreshOutcome> MicrosoftGraphConnection::_refreshOnce() {
  const std::uint64_t generation = _generation;
  const std::optional<std::string> refreshToken = co_await _credentials->read(_integration.refreshTokenKey);
  if (!refreshToken) co_return TokenRefreshOutcome::missing();
  if (_clientId.empty()) co_return TokenRefreshOutcome::failed(0);
  HttpRequest request = formPost(tokenEndpoint(_hosts), {{"client_id", _clientId},
                                                         {"grant_type", "refresh_token"},
                                                         {"refresh_token", *refreshToken},
                                                         {"scope", _integration.scope}});
  TokenRefreshOutcome outcome = co_await requestTokenRefresh(_http, std::move(request), *refreshToken);
  if (outcome.kind == TokenRefreshOutcome::Kind::token) {
    // A disconnect (or a new sign-in) while the answer was on its way: writing it would connect again.
    // The counter catches one still removing; the re-read, tokens changed behind this connection.
    if (generation != _generation) co_return TokenRefreshOutcome::missing();
    const std::optional<std::string> stillStored = co_await _credentials->read(_integration.refreshTokenKey);
    if (stillStored != refreshToken || generation != _generation) co_return TokenRefreshOutcome::missing();
    // Keep what the answer said: without a refresh token the stored one stays.
    GoogleOAuthTokens tokens = *outcome.tokens;
    if (tokens.refreshToken == refreshToken) tokens.refreshToken.reset();
    co_await _persistTokens(std::move(tokens), generation);
    if (generation != _generation) co_return TokenRefreshOutcome::missing();
  }
  co_return outcome;
}

Task<nlohmann::json> MicrosoftGraphConnection::getJson(std::string url, HttpHeaders extraHeaders) {
  TokenUpkeep upkeep;
  upkeep.stored = [this] { return validAccessToken(); };
  upkeep.refresh = [this] { return refreshAccessToken(); };
  upkeep.forget = [this] { return _forget(); };
  co_return co_await readAuthorizedJson(_http, std::move(url), std::move(extraHeaders), upkeep);
}

Task<std::optional<nlohmann::json>> MicrosoftGraphConnection::fetchMe() {
  const StoredAccessToken stored = co_await validAccessToken();
  if (!stored.token) co_return std::nullopt;
  std::string token = *stored.token;
  if (stored.expired) {
    const TokenRefreshOutcome outcome = co_await refreshAccessToken();
    if (outcome.kind != TokenRefreshOutcome::Kind::token) co_return std::nullopt;
    token = outcome.tokens->accessToken;
  }
  HttpRequest request;
  request.url = _hosts.graph + "/v1.0/me";
  request.headers.push_back({"Authorization", "Bearer " + token});
  Captured<HttpResponse> sent = co_await captureFailure(_http->send(std::move(request)));
  if (sent.failure) {
    if (failureIs<HttpTransportError>(sent.failure)) co_return std::nullopt;
    std::rethrow_exception(sent.failure);
  }
  if (sent.value->status != 200) co_return std::nullopt;
  nlohmann::json answer = nlohmann::json::parse(sent.value->body, nullptr, false);
  if (answer.is_discarded() || !answer.is_object()) co_return std::nullopt;
  co_return answer;
}

}  // namespace tovra
