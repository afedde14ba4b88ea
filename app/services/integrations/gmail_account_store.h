// GmailAccountStore: the Gmail accounts ("gmail" prefix), a list of its own: the same Google account
// connected to the calendar and to the mail has two ids and two sets of tokens.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/integrations/integration_account_store.h"

namespace tovra {

class GmailAccountStore {
 public:
  static constexpr const char* kPrefix = "gmail";

  GmailAccountStore(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials)
      : _accounts(preferences, std::move(credentials), kPrefix) {}

  std::vector<IntegrationAccount> listAccounts() const { return _accounts.listAccounts(); }
  Task<IntegrationAccount> addAccount(std::string accessToken, std::string displayName, std::int64_t expiresInSeconds,
                                      std::optional<std::string> refreshToken) {
    return _accounts.addAccount(std::move(accessToken), std::move(displayName), expiresInSeconds,
                                std::move(refreshToken));
  }
  Task<void> removeAccount(std::string accountId) { return _accounts.removeAccount(std::move(accountId)); }
  Task<void> saveTokens(std::string accountId, std::string accessToken, std::int64_t expiresInSeconds,
                        std::optional<std::string> refreshToken) {
    return _accounts.saveTokens(std::move(accountId), std::move(accessToken), expiresInSeconds,
                                std::move(refreshToken));
  }
  Task<std::optional<std::string>> accessToken(std::string accountId) const {
    return _accounts.accessToken(std::move(accountId));
  }
  Task<std::optional<std::string>> refreshToken(std::string accountId) const {
    return _accounts.refreshToken(std::move(accountId));
  }

 private:
  IntegrationAccountStore _accounts;
};

}  // namespace tovra
