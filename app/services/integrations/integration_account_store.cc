#include "app/services/integrations/integration_account_store.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/core/async/capture_failure.h"
#include "app/core/ids/uuid.h"
#include "app/core/log/app_logger.h"
#include "app/platform/credentials/credential_store.h"
#include "app/platform/prefs/preferences_store.h"

namespace tovra {
namespace {

constexpr const char* kTag = "IntegrationAccountStore";

}  // namespace

IntegrationAccountStore::IntegrationAccountStore(PreferencesStore& preferences,
                                                 std::shared_ptr<CredentialStore> credentials, std::string prefix)
    : _preferences(preferences), _credentials(std::move(credentials)), _prefix(std::move(prefix)) {}

std::vector<IntegrationAccount> IntegrationAccountStore::listAccounts() const {
  const std::optional<std::string> text = _preferences.getString(_accountsKey());
  if (!text) return {};
  std::vector<IntegrationAccount> accounts;
  try {
    const nlohmann::json list = nlohmann::json::parse(*text);
    if (!list.is_array()) throw std::invalid_argument("not a list");
    for (const auto& item : list) accounts.push_back(IntegrationAccount::fromJson(item));
  } catch (const std::exception&) {
    if (!_warnedUnreadable) AppLogger::warning(kTag, "Stored " + _prefix + " accounts are unreadable; none listed");
    _warnedUnreadable = true;
    return {};
  }
  return accounts;
}

void IntegrationAccountStore::_saveAccounts(const std::vector<IntegrationAccount>& accounts) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& account : accounts) list.push_back(account.toJson());
  _preferences.setString(_accountsKey(), list.dump());
}

Task<IntegrationAccount> IntegrationAccountStore::addAccount(std::string accessToken, std::string displayName,
                                                             std::int64_t expiresInSeconds,
                                                             std::optional<std::string> refreshToken) {
  IntegrationAccount account;
  account.id = Uuid::v4();
  account.provider = _prefix;
  account.displayName = std::move(displayName);
  account.connectedAt = DateTime::now();
  const std::exception_ptr failure =
      co_await captureFailure(saveTokens(account.id, std::move(accessToken), expiresInSeconds, std::move(refreshToken)));
  if (failure) {
    // Leave no half-stored tokens behind an account that was never listed.
    co_await captureFailure(removeAccount(account.id));
    std::rethrow_exception(failure);
  }
  std::vector<IntegrationAccount> accounts = listAccounts();
  accounts.push_back(account);
  _saveAccounts(accounts);
  co_return account;
}

Task<void> IntegrationAccountStore::removeAccount(std::string accountId) {
  std::vector<IntegrationAccount> accounts = listAccounts();
  std::erase_if(accounts, [&](const IntegrationAccount& a) { return a.id == accountId; });
  _saveAccounts(accounts);
  _preferences.remove(_expiresAtKey(accountId));
  std::shared_ptr<CredentialStore> credentials = _credentials;
  co_await credentials->remove(_accessTokenKey(accountId));
  co_await credentials->remove(_refreshTokenKey(accountId));
}

Task<void> IntegrationAccountStore::saveTokens(std::string accountId, std::string accessToken,
                                               std::int64_t expiresInSeconds, std::optional<std::string> refreshToken) {
  std::shared_ptr<CredentialStore> credentials = _credentials;
  const std::int64_t expiresAtMillis = DateTime::now().millisecondsSinceEpoch() + expiresInSeconds * 1000;
  co_await credentials->write(_accessTokenKey(accountId), std::move(accessToken));
  if (refreshToken) co_await credentials->write(_refreshTokenKey(accountId), std::move(*refreshToken));
  _preferences.setInt(_expiresAtKey(accountId), expiresAtMillis);
}

Task<std::optional<std::string>> IntegrationAccountStore::accessToken(std::string accountId) const {
  std::shared_ptr<CredentialStore> credentials = _credentials;
  co_return co_await credentials->read(_accessTokenKey(accountId));
}

Task<std::optional<std::string>> IntegrationAccountStore::refreshToken(std::string accountId) const {
  std::shared_ptr<CredentialStore> credentials = _credentials;
  co_return co_await credentials->read(_refreshTokenKey(accountId));
}

std::optional<DateTime> IntegrationAccountStore::tokenExpiresAt(const std::string& accountId) const {
  const std::optional<std::int64_t> millis = _preferences.getInt(_expiresAtKey(accountId));
  if (!millis) return std::nullopt;
  return DateTime::fromMillisecondsSinceEpoch(*millis);
}

}  // namespace tovra
