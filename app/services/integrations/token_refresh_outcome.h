// TokenRefreshOutcome: what asking a token endpoint for a fresh access token came to. Only `refused`
// (the endpoint answered "invalid_grant": the grant is gone) may make a service forget its credential;
// `failed` (any other answer), `offline` (no answer) and `missing` (no refresh token stored) keep it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/core/http/http_client.h"
#include "app/services/integrations/google_oauth_tokens.h"

namespace tovra {

struct TokenRefreshOutcome {
  enum class Kind { token, refused, failed, offline, missing };

  Kind kind = Kind::failed;
  std::optional<GoogleOAuthTokens> tokens;  // with `token`
  int status = 0;                           // the answer's status (refused, failed)
  std::string message;                      // the transport failure's text (offline)

  static TokenRefreshOutcome granted(GoogleOAuthTokens tokens) { return {Kind::token, std::move(tokens), 200, {}}; }
  static TokenRefreshOutcome refused(int status) { return {Kind::refused, std::nullopt, status, {}}; }
  static TokenRefreshOutcome failed(int status) { return {Kind::failed, std::nullopt, status, {}}; }
  static TokenRefreshOutcome offline(std::string message) {
    return {Kind::offline, std::nullopt, 0, std::move(message)};
  }
  static TokenRefreshOutcome missing() { return {Kind::missing, std::nullopt, 0, {}}; }
};

// Sends `request` (a refresh-token grant) and reads the answer; never throws HttpTransportError. A token
// answer without "refresh_token" keeps `sentRefreshToken`.
Task<TokenRefreshOutcome> requestTokenRefresh(std::shared_ptr<HttpClient> http, HttpRequest request,
                                              std::string sentRefreshToken);

}  // namespace tovra
