// What the Google multi-account services (calendar, mail) do with an account's tokens, whichever store
// keeps them: add a granted account, refresh its access token, revoke it on the way out.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/async/task.h"
#include "app/core/http/http_client.h"
#include "app/services/integrations/google_account_connection.h"
#include "app/services/integrations/google_oauth_loopback.h"
#include "app/services/integrations/oauth_form.h"

namespace tovra {

template <typename Store>
AddGoogleAccount addGoogleAccountTo(Store* store) {
  return [store](std::string access, std::string name, std::int64_t expiresIn, std::optional<std::string> refresh) {
    return store->addAccount(std::move(access), std::move(name), expiresIn, std::move(refresh));
  };
}

// Trades the refresh token for a new access token; the store keeps what was granted while that refresh
// token is still the account's (else the outcome is `missing`).
template <typename Store>
Task<TokenRefreshOutcome> refreshGoogleAccessToken(Store* store, GoogleOAuthLoopback* loopback, std::string accountId) {
  const std::optional<std::string> refreshToken = co_await store->refreshToken(accountId);
  if (!refreshToken) co_return TokenRefreshOutcome::missing();
  TokenRefreshOutcome outcome = co_await loopback->refreshGrant(*refreshToken);
  if (outcome.kind != TokenRefreshOutcome::Kind::token) co_return outcome;
  // The account may have gone (or been signed in anew) while the answer was on its way: its tokens
  // must not come back, nor land as orphan secrets. A removal unlists the account before its awaited
  // removes, so the list tells even while they run; the re-read, tokens changed behind this store.
  const auto listed = [&] {
    for (const auto& account : store->listAccounts())
      if (account.id == accountId) return true;
    return false;
  };
  if (!listed()) co_return TokenRefreshOutcome::missing();
  const std::optional<std::string> stillStored = co_await store->refreshToken(accountId);
  if (stillStored != refreshToken || !listed()) co_return TokenRefreshOutcome::missing();
  co_await store->saveTokens(accountId, outcome.tokens->accessToken, outcome.tokens->expiresIn,
                             outcome.tokens->refreshToken);
  co_return outcome;
}

// Revokes the refresh token at `oauthHost` when there is one, then removes the account.
template <typename Store>
Task<void> revokeAndRemoveGoogleAccount(Store* store, std::shared_ptr<HttpClient> http, std::string oauthHost,
                                        std::string accountId) {
  const std::optional<std::string> refreshToken = co_await store->refreshToken(accountId);
  if (refreshToken) {
    HttpRequest revoke = formPost(oauthHost + "/revoke", {{"token", *refreshToken}});
    // The account goes whatever Google answers.
    co_await captureFailure(http->send(std::move(revoke)));
  }
  co_await store->removeAccount(accountId);
}

}  // namespace tovra
