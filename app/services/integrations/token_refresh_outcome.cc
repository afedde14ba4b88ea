#include "app/services/integrations/token_refresh_outcome.h"

#include <nlohmann/json.hpp>

#include "app/core/async/capture_failure.h"

namespace tovra {
namespace {

bool grantRefused(const HttpResponse& response) {
  if (response.status != 400 && response.status != 401) return false;
  const nlohmann::json answer = nlohmann::json::parse(response.body, nullptr, false);
  if (answer.is_discarded() || !answer.is_object()) return false;
  const auto error = answer.find("error");
  return error != answer.end() && error->is_string() && error->get<std::string>() == "invalid_grant";
}

std::string transportMessage(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const HttpTransportError& e) {
    return e.what();
  }
}

}  // namespace

Task<TokenRefreshOutcome> requestTokenRefresh(std::shared_ptr<HttpClient> http, HttpRequest request,
                                              std::string sentRefreshToken) {
  Captured<HttpResponse> sent = co_await captureFailure(http->send(std::move(request)));
  if (sent.failure) {
    // Only a transport failure is "offline"; anything else is a fault of ours and reaches the caller.
    if (!failureIs<HttpTransportError>(sent.failure)) std::rethrow_exception(sent.failure);
    co_return TokenRefreshOutcome::offline(transportMessage(sent.failure));
  }
  const HttpResponse& response = *sent.value;
  if (grantRefused(response)) co_return TokenRefreshOutcome::refused(response.status);
  if (response.status != 200) co_return TokenRefreshOutcome::failed(response.status);
  std::optional<GoogleOAuthTokens> tokens = GoogleOAuthTokens::fromTokenAnswer(response.body);
  if (!tokens) co_return TokenRefreshOutcome::failed(response.status);
  if (!tokens->refreshToken) tokens->refreshToken = std::move(sentRefreshToken);
  co_return TokenRefreshOutcome::granted(std::move(*tokens));
}

}  // namespace tovra
