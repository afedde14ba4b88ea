#include "app/services/integrations/token_import_connection.h"

#include <utility>

#include "app/platform/credentials/credential_store.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/integrations/integration_revocations.h"

namespace tovra {

TokenImportConnection::TokenImportConnection(TokenImportKeys keys, PreferencesStore& preferences,
                                             std::shared_ptr<CredentialStore> credentials,
                                             std::shared_ptr<HttpClient> http, IntegrationRevocations* revocations)
    : _keys(std::move(keys)),
      _preferences(preferences),
      _credentials(std::move(credentials)),
      _http(http ? std::move(http) : std::make_shared<HttpClient>()),
      _revocations(revocations) {}

Task<HttpResponse> TokenImportConnection::send(HttpRequest request) {
  std::shared_ptr<HttpClient> http = _http;
  std::optional<std::string> offline;
  try {
    co_return co_await http->send(std::move(request));
  } catch (const HttpTransportError& error) {
    offline = error.what();  // libsoup's own text: no URL, no token
  }
  throw TaskImportException(TaskImportErrorType::offline, *offline);
}

Task<nlohmann::json> TokenImportConnection::readJson(HttpResponse response, bool testsCredential) {
  if (response.status == 401 && testsCredential) co_await revoke();
  if (response.status != 200) throw apiError(response.status);
  co_return nlohmann::json::parse(response.body);
}

Task<std::vector<std::string>> TokenImportConnection::requireCredentials() {
  std::shared_ptr<CredentialStore> credentials = _credentials;
  std::vector<std::string> values;
  for (const StoredKey& key : _keys.keys) {
    if (!key.protectedValue) continue;
    std::optional<std::string> value = co_await credentials->read(key.name);
    if (!value || value->empty())
      throw TaskImportException(TaskImportErrorType::unauthorized, _keys.displayName + " is not connected");
    values.push_back(std::move(*value));
  }
  co_return values;
}

Task<void> TokenImportConnection::revoke() {
  co_await disconnect();
  if (_revocations) _revocations->publish(IntegrationRevocation{.providerId = _keys.providerId});
  throw TaskImportException(TaskImportErrorType::unauthorized, _keys.displayName + " authorization was revoked");
}

TaskImportException TokenImportConnection::apiError(int status) const {
  return apiError(std::to_string(status));
}

TaskImportException TokenImportConnection::apiError(const std::string& detail) const {
  return TaskImportException(TaskImportErrorType::api, _keys.displayName + " API error " + detail);
}

Task<void> TokenImportConnection::storeCredential(std::string key, std::string value) {
  std::shared_ptr<CredentialStore> credentials = _credentials;
  co_await credentials->write(std::move(key), std::move(value));
}

void TokenImportConnection::storePreference(const std::string& key, const std::string& value) {
  _preferences.setString(key, value);
}

void TokenImportConnection::storeName(const std::optional<std::string>& name) {
  if (name) _preferences.setString(_keys.nameKey, *name);
}

Task<bool> TokenImportConnection::isConnected() {
  std::shared_ptr<CredentialStore> credentials = _credentials;
  const std::vector<StoredKey> keys = _keys.keys;
  for (const StoredKey& key : keys) {
    if (!key.protectedValue) continue;
    const std::optional<std::string> value = co_await credentials->read(key.name);
    if (!value || value->empty()) co_return false;
  }
  co_return true;
}

Task<void> TokenImportConnection::disconnect() {
  std::shared_ptr<CredentialStore> credentials = _credentials;
  const std::vector<StoredKey> keys = _keys.keys;
  for (const StoredKey& key : keys) {
    if (key.protectedValue)
      co_await credentials->remove(key.name);
    else
      _preferences.remove(key.name);
  }
}

std::optional<std::string> TokenImportConnection::accountName() const { return _preferences.getString(_keys.nameKey); }

std::optional<std::string> TokenImportConnection::preference(const std::string& key) const {
  return _preferences.getString(key);
}

std::optional<std::string> jsonText(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace tovra
