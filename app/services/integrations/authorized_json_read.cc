#include "app/services/integrations/authorized_json_read.h"

#include "app/core/async/capture_failure.h"

namespace tovra {
namespace {

using Kind = AuthorizedReadError::Kind;

Task<HttpResponse> bearerGet(std::shared_ptr<HttpClient> http, std::string url, HttpHeaders extraHeaders,
                             std::string token) {
  HttpRequest request;
  request.url = std::move(url);
  request.headers.push_back({"Authorization", "Bearer " + token});
  for (auto& header : extraHeaders) request.headers.push_back(std::move(header));
  Captured<HttpResponse> sent = co_await captureFailure(http->send(std::move(request)));
  if (sent.failure) {
    if (!failureIs<HttpTransportError>(sent.failure)) std::rethrow_exception(sent.failure);
    std::string message;
    try {
      std::rethrow_exception(sent.failure);
    } catch (const HttpTransportError& e) {
      message = e.what();
    }
    throw AuthorizedReadError(Kind::offline, 0, message);
  }
  co_return std::move(*sent.value);
}

// A new token, or the failure the outcome stands for (after forgetting a refused grant).
Task<std::string> refreshedToken(TokenUpkeep upkeep) {
  const TokenRefreshOutcome outcome = co_await upkeep.refresh();
  switch (outcome.kind) {
    case TokenRefreshOutcome::Kind::token: co_return outcome.tokens->accessToken;
    case TokenRefreshOutcome::Kind::refused:
      co_await upkeep.forget();
      throw AuthorizedReadError(Kind::revoked, outcome.status, "revoked");
    case TokenRefreshOutcome::Kind::failed: throw AuthorizedReadError(Kind::api, outcome.status, "refresh failed");
    case TokenRefreshOutcome::Kind::offline: throw AuthorizedReadError(Kind::offline, 0, outcome.message);
    case TokenRefreshOutcome::Kind::missing: break;
  }
  throw AuthorizedReadError(Kind::notConnected, 0, "not connected");
}

}  // namespace

Task<nlohmann::json> readAuthorizedJson(std::shared_ptr<HttpClient> http, std::string url, HttpHeaders extraHeaders,
                                        TokenUpkeep upkeep) {
  const StoredAccessToken stored = co_await upkeep.stored();
  if (!stored.token) throw AuthorizedReadError(Kind::notConnected, 0, "not connected");
  std::string token = *stored.token;
  if (stored.expired) token = co_await refreshedToken(upkeep);
  HttpResponse response = co_await bearerGet(http, url, extraHeaders, token);
  if (response.status == 401) {
    token = co_await refreshedToken(upkeep);
    response = co_await bearerGet(http, url, extraHeaders, token);
  }
  // A 401 on the retry is not taken as a withdrawn grant: the fresh token was just issued.
  if (response.status != 200) throw AuthorizedReadError(Kind::api, response.status, "status");
  co_return nlohmann::json::parse(response.body);
}

}  // namespace tovra
