#include "app/services/integrations/google_account_connection.h"

#include <nlohmann/json.hpp>

#include "app/core/http/http_client.h"

namespace tovra {
namespace {
constexpr const char* kGoogleScopePrefix = "https://www.googleapis.com/auth/";
}  // namespace

Task<std::optional<std::string>> fetchGoogleEmail(std::shared_ptr<HttpClient> http, std::string apisHost,
                                                  std::string accessToken) {
  HttpRequest request;
  request.url = apisHost + "/oauth2/v2/userinfo";
  request.headers.push_back({"Authorization", "Bearer " + accessToken});
  const HttpResponse response = co_await http->send(std::move(request));
  if (response.status != 200) co_return std::nullopt;
  const nlohmann::json answer = nlohmann::json::parse(response.body, nullptr, false);
  if (answer.is_discarded() || !answer.is_object()) co_return std::nullopt;
  const auto email = answer.find("email");
  if (email == answer.end() || !email->is_string()) co_return std::nullopt;
  co_return email->get<std::string>();
}

namespace {

Task<std::optional<IntegrationAccount>> awaitAccount(PendingGoogleAuthorization pending,
                                                     std::shared_ptr<HttpClient> http, std::string apisHost,
                                                     AddGoogleAccount addAccount) {
  std::optional<GoogleOAuthTokens> tokens = co_await pending.result();
  if (!tokens) co_return std::nullopt;
  std::optional<std::string> email = co_await fetchGoogleEmail(http, apisHost, tokens->accessToken);
  if (!email) co_return std::nullopt;
  IntegrationAccount account =
      co_await addAccount(tokens->accessToken, *email, tokens->expiresIn, tokens->refreshToken);
  co_return account;
}

}  // namespace

Task<GoogleAccountConnectionAttempt> beginGoogleAccountConnection(GoogleOAuthLoopback& loopback,
                                                                  std::shared_ptr<HttpClient> http,
                                                                  std::string apisHost, std::string scope,
                                                                  AddGoogleAccount addAccount) {
  // Scope names are fixed identifiers, whatever host answers the API.
  const std::string scopes = std::string(kGoogleScopePrefix) + scope + " " + kGoogleScopePrefix + "userinfo.email";
  PendingGoogleAuthorization pending = co_await loopback.begin(scopes);
  GoogleAccountConnectionAttempt attempt;
  attempt.authorizationUrl = pending.authorizationUrl();
  attempt.account = [pending, http, apisHost, addAccount]() {
    return awaitAccount(pending, http, apisHost, addAccount);
  };
  attempt.cancel = [pending]() { return pending.cancel(); };
  co_return attempt;
}

}  // namespace tovra
