// IntegrationAccountStore: one list of connected accounts under a prefix P, with each account's tokens.
//
//   P_accounts             preferences        JSON array of the accounts, in the order they were added
//   P_access_token_<id>    credential store   the access token
//   P_refresh_token_<id>   credential store   the refresh token
//   P_expires_at_<id>      preferences        expiry of the access token, ms since the Unix epoch
//
// Tokens live only in the protected credential store: when it is unavailable, the operation fails
// (CredentialStoreError) and nothing is kept elsewhere. Nothing is cached: every list is read afresh.
// The list is read, changed and written back with no wait in between, so adds and removes that run at
// the same time keep each other's change. A list that cannot be read counts as empty (one warning).
// UI thread only; callers hold the store while they await it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/time/date_time.h"
#include "app/models/integration_account.h"

namespace tovra {

class CredentialStore;
class PreferencesStore;

class IntegrationAccountStore {
 public:
  IntegrationAccountStore(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
                          std::string prefix);

  const std::string& prefix() const { return _prefix; }

  std::vector<IntegrationAccount> listAccounts() const;
  // A new account (random id, connected now) with its tokens; the tokens are stored before the account
  // is listed, so a failed write lists nothing.
  Task<IntegrationAccount> addAccount(std::string accessToken, std::string displayName, std::int64_t expiresInSeconds,
                                      std::optional<std::string> refreshToken);
  // Unlists the account at once, then removes its tokens and expiry. An unknown id changes nothing.
  Task<void> removeAccount(std::string accountId);

  // The access token, the refresh token when given, and the expiry (now + `expiresInSeconds`).
  Task<void> saveTokens(std::string accountId, std::string accessToken, std::int64_t expiresInSeconds,
                        std::optional<std::string> refreshToken);
  Task<std::optional<std::string>> accessToken(std::string accountId) const;
  Task<std::optional<std::string>> refreshToken(std::string accountId) const;
  // Local.
  std::optional<DateTime> tokenExpiresAt(const std::string& accountId) const;

 private:
  std::string _accountsKey() const { return _prefix + "_accounts"; }
  std::string _accessTokenKey(const std::string& id) const { return _prefix + "_access_token_" + id; }
  std::string _refreshTokenKey(const std::string& id) const { return _prefix + "_refresh_token_" + id; }
  std::string _expiresAtKey(const std::string& id) const { return _prefix + "_expires_at_" + id; }
  void _saveAccounts(const std::vector<IntegrationAccount>& accounts);

  PreferencesStore& _preferences;
  std::shared_ptr<CredentialStore> _credentials;
  std::string _prefix;
  mutable bool _warnedUnreadable = false;
};

}  // namespace tovra
