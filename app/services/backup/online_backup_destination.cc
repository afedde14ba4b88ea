#include "app/services/backup/online_backup_destination.h"

#include <algorithm>
#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/platform/credentials/credential_store.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/backup/backup_exception.h"

namespace tovra {

OnlineBackupDestination::OnlineBackupDestination(Names names, PreferencesStore& preferences,
                                                 std::shared_ptr<CredentialStore> credentials, std::shared_ptr<HttpClient> http)
    : _names(std::move(names)), _preferences(preferences), _credentials(std::move(credentials)), _http(std::move(http)) {}

Task<bool> OnlineBackupDestination::isConnected() {
  std::optional<std::string> token = co_await _credentials->read(_names.tokenKey);
  co_return token.has_value() && !token->empty();
}

std::optional<std::string> OnlineBackupDestination::connectedAccountName() const {
  return _preferences.getString(_names.accountNameKey);
}

Task<bool> OnlineBackupDestination::connect(std::string token) {
  Captured<bool> outcome = co_await captureFailure(_tryToken(std::move(token)));
  if (outcome.value.value_or(false)) co_return true;
  co_await disconnect();
  if (outcome.failure) std::rethrow_exception(outcome.failure);
  co_return false;
}

Task<bool> OnlineBackupDestination::_tryToken(std::string token) {
  HttpRequest request = accountRequest();
  request.headers.insert(request.headers.begin(), {"Authorization", "Bearer " + token});
  HttpResponse response = co_await _guardedSend(std::move(request));
  // No 401 handling here: nothing of this token is stored yet.
  if (response.status != 200) co_return false;
  const nlohmann::json answer = nlohmann::json::parse(response.body);
  const std::optional<std::string> accountName = accountNameFrom(answer);
  co_await _credentials->write(_names.tokenKey, token);
  if (accountName) {
    _preferences.setString(_names.accountNameKey, *accountName);
  } else {
    _preferences.remove(_names.accountNameKey);
  }
  co_return true;
}

Task<void> OnlineBackupDestination::disconnect() {
  co_await _credentials->remove(_names.tokenKey);
  _preferences.remove(_names.accountNameKey);
}

Task<HttpResponse> OnlineBackupDestination::authorizedSend(HttpRequest request) {
  std::optional<std::string> token = co_await _credentials->read(_names.tokenKey);
  if (!token || token->empty())
    throw BackupException(BackupErrorType::unauthorized, _names.serviceName + " is not connected");
  request.headers.insert(request.headers.begin(), {"Authorization", "Bearer " + *token});
  co_return co_await _guardedSend(std::move(request));
}

Task<HttpResponse> OnlineBackupDestination::_guardedSend(HttpRequest request) {
  Captured<HttpResponse> sent = co_await captureFailure(_http->send(std::move(request)));
  if (sent.failure) {
    try {
      std::rethrow_exception(sent.failure);
    } catch (const HttpTransportError& e) {
      throw BackupException(BackupErrorType::offline, e.what());
    }
  }
  co_return std::move(*sent.value);
}

Task<void> OnlineBackupDestination::checkStatus(int status, int alsoAccepted) {
  if (status == 200 || status == alsoAccepted) co_return;
  if (status == 401) {
    co_await disconnect();
    throw BackupException(BackupErrorType::unauthorized, _names.serviceName + " authorization was revoked");
  }
  throw BackupException(BackupErrorType::api, _names.serviceName + " API error " + std::to_string(status));
}

void sortNewestFirst(std::vector<BackupEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const BackupEntry& a, const BackupEntry& b) { return a.storedAt > b.storedAt; });
}

DateTime parseServiceTime(const nlohmann::json& value) {
  const std::string text = value.get<std::string>();
  std::optional<DateTime> parsed = DateTime::tryParse(text);
  if (!parsed) throw std::runtime_error("Not an ISO-8601 time: " + text);
  return *parsed;
}

}  // namespace tovra
