// Connecting one more Google account (calendar or mail) through the browser sign-in: the granted tokens
// and the account's e-mail address (as its display name) go to the caller's store.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/models/integration_account.h"
#include "app/services/integrations/google_oauth_loopback.h"

namespace tovra {

class HttpClient;

struct GoogleAccountConnectionAttempt {
  std::string authorizationUrl;
  // The stored account, or none (refused, cancelled, timed out, or no e-mail given). A transport
  // failure of the e-mail lookup fails it; nothing is stored then. One waiter.
  std::function<Task<std::optional<IntegrationAccount>>()> account;
  std::function<Task<void>()> cancel;
};

using AddGoogleAccount = std::function<Task<IntegrationAccount>(std::string accessToken, std::string displayName,
                                                                std::int64_t expiresInSeconds,
                                                                std::optional<std::string> refreshToken)>;

// `scope`: the integration's own scope ("calendar.events"); the e-mail scope is added. `apisHost`
// answers the user info.
Task<GoogleAccountConnectionAttempt> beginGoogleAccountConnection(GoogleOAuthLoopback& loopback,
                                                                  std::shared_ptr<HttpClient> http,
                                                                  std::string apisHost, std::string scope,
                                                                  AddGoogleAccount addAccount);

// The account's e-mail address from the user-info endpoint; none for any status but 200.
Task<std::optional<std::string>> fetchGoogleEmail(std::shared_ptr<HttpClient> http, std::string apisHost,
                                                  std::string accessToken);

}  // namespace tovra
