#include "app/services/integrations/google_account_store.h"

#include <utility>

#include "app/platform/prefs/preferences_store.h"
#include "app/services/integrations/deleted_remote_events.h"

namespace tovra {

GoogleAccountStore::GoogleAccountStore(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials)
    : _preferences(preferences), _accounts(preferences, std::move(credentials), kPrefix) {
  // Lists filed by earlier builds under an account's id: an account still listed keeps them under its
  // address, and those of one that is gone apply to every account until they age out.
  DeletedRemoteEvents::moveAccountIdLists(&_preferences, kPrefix,
                                          [this](const std::string& accountId) { return keptEventsKey(accountId); });
}

Task<IntegrationAccount> GoogleAccountStore::addAccount(std::string accessToken, std::string displayName,
                                                        std::int64_t expiresInSeconds,
                                                        std::optional<std::string> refreshToken) {
  return _accounts.addAccount(std::move(accessToken), std::move(displayName), expiresInSeconds, std::move(refreshToken));
}

Task<void> GoogleAccountStore::removeAccount(std::string accountId) {
  // The preference keys go first, with the list: a credential store that fails later leaves no account
  // half listed and no sync state for an account that is gone.
  clearSyncToken(accountId);
  if (primaryDualSyncAccountId() == accountId) clearPrimaryDualSyncAccount();
  return _accounts.removeAccount(std::move(accountId));
}

std::string GoogleAccountStore::keptEventsKey(const std::string& accountId) const {
  for (const IntegrationAccount& account : _accounts.listAccounts())
    if (account.id == accountId) return DeletedRemoteEvents::addressKey(account.displayName);
  return std::string();
}

void GoogleAccountStore::setPrimaryDualSyncAccount(const std::string& accountId) {
  _preferences.setString(kPrimaryDualSyncAccountKey, accountId);
}

void GoogleAccountStore::clearPrimaryDualSyncAccount() { _preferences.remove(kPrimaryDualSyncAccountKey); }

std::optional<std::string> GoogleAccountStore::primaryDualSyncAccountId() const {
  return _preferences.getString(kPrimaryDualSyncAccountKey);
}

Task<void> GoogleAccountStore::saveTokens(std::string accountId, std::string accessToken, std::int64_t expiresInSeconds,
                                          std::optional<std::string> refreshToken) {
  return _accounts.saveTokens(std::move(accountId), std::move(accessToken), expiresInSeconds, std::move(refreshToken));
}

Task<std::optional<std::string>> GoogleAccountStore::accessToken(std::string accountId) const {
  return _accounts.accessToken(std::move(accountId));
}

Task<std::optional<std::string>> GoogleAccountStore::refreshToken(std::string accountId) const {
  return _accounts.refreshToken(std::move(accountId));
}

std::optional<DateTime> GoogleAccountStore::tokenExpiresAt(const std::string& accountId) const {
  return _accounts.tokenExpiresAt(accountId);
}

void GoogleAccountStore::saveSyncToken(const std::string& accountId, const std::string& token) {
  _preferences.setString(_syncTokenKey(accountId), token);
}

std::optional<std::string> GoogleAccountStore::syncToken(const std::string& accountId) const {
  return _preferences.getString(_syncTokenKey(accountId));
}

void GoogleAccountStore::clearSyncToken(const std::string& accountId) { _preferences.remove(_syncTokenKey(accountId)); }

}  // namespace tovra
