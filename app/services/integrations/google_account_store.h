// GoogleAccountStore: the Google Calendar accounts ("google_calendar" prefix), each account's
// incremental-sync token, the account the two-way calendar sync writes to, and the key the events its
// sync keeps from coming back as tasks are filed under (its address: an account's id is made afresh at
// every connect, so a list filed under it would not survive a reconnect).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/integrations/integration_account_store.h"

namespace tovra {

class GoogleAccountStore {
 public:
  static constexpr const char* kPrefix = "google_calendar";
  static constexpr const char* kPrimaryDualSyncAccountKey = "google_calendar_primary_dual_sync_account_id";

  GoogleAccountStore(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials);

  std::vector<IntegrationAccount> listAccounts() const { return _accounts.listAccounts(); }
  Task<IntegrationAccount> addAccount(std::string accessToken, std::string displayName, std::int64_t expiresInSeconds,
                                      std::optional<std::string> refreshToken);
  // Also forgets its sync token and the two-way choice when it was this account. The events its sync
  // kept from coming back as tasks stay, for when the same address is connected again.
  Task<void> removeAccount(std::string accountId);

  // DeletedRemoteEvents' account key for a listed account: its address. An account no longer listed has
  // the shared key "".
  std::string keptEventsKey(const std::string& accountId) const;

  void setPrimaryDualSyncAccount(const std::string& accountId);
  void clearPrimaryDualSyncAccount();
  std::optional<std::string> primaryDualSyncAccountId() const;

  Task<void> saveTokens(std::string accountId, std::string accessToken, std::int64_t expiresInSeconds,
                        std::optional<std::string> refreshToken);
  Task<std::optional<std::string>> accessToken(std::string accountId) const;
  Task<std::optional<std::string>> refreshToken(std::string accountId) const;
  std::optional<DateTime> tokenExpiresAt(const std::string& accountId) const;

  void saveSyncToken(const std::string& accountId, const std::string& token);
  std::optional<std::string> syncToken(const std::string& accountId) const;
  void clearSyncToken(const std::string& accountId);

 private:
  static std::string _syncTokenKey(const std::string& accountId) { return "google_calendar_sync_token_" + accountId; }

  PreferencesStore& _preferences;
  IntegrationAccountStore _accounts;
};

}  // namespace tovra
