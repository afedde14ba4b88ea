// TokenImportConnection: what the token-based import services share — the stored credential and account
// keys, one request routine whose transport failures become offline failures, the status check that tells
// a refused credential (forgotten and announced) from any other refusal, and the disconnect.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/async/task.h"
#include "app/core/http/http_client.h"
#include "app/services/integrations/task_import_exception.h"

namespace tovra {

class CredentialStore;
class IntegrationRevocations;
class PreferencesStore;

struct StoredKey {
  std::string name;
  bool protectedValue = false;  // in the credential store, else a plain preference
};

struct TokenImportKeys {
  std::string providerId;   // the catalogue row's
  std::string displayName;  // the product name, in every message
  // Every key of the service in the order a disconnect removes them.
  std::vector<StoredKey> keys;
  std::string nameKey;  // the account name
};

class TokenImportConnection {
 public:
  // `http` null: a client of its own. `revocations` may be null.
  TokenImportConnection(TokenImportKeys keys, PreferencesStore& preferences,
                        std::shared_ptr<CredentialStore> credentials, std::shared_ptr<HttpClient> http,
                        IntegrationRevocations* revocations);

  // Any answer, whatever its status. No answer: TaskImportException (offline) with the transport's message.
  Task<HttpResponse> send(HttpRequest request);
  // The answer of a 200 as JSON (a parse error passes through). A 401 to a request that tests the
  // credential forgets it and throws unauthorized; any other status throws api.
  Task<nlohmann::json> readJson(HttpResponse response, bool testsCredential);

  // The values of the protected keys, in order; any missing throws "<Name> is not connected".
  Task<std::vector<std::string>> requireCredentials();
  // Forgets every key, tells the listeners, and throws "<Name> authorization was revoked".
  Task<void> revoke();
  TaskImportException apiError(int status) const;
  TaskImportException apiError(const std::string& detail) const;

  Task<void> storeCredential(std::string key, std::string value);
  void storePreference(const std::string& key, const std::string& value);
  // Written only when the reply named the account: an earlier name stays otherwise.
  void storeName(const std::optional<std::string>& name);

  Task<bool> isConnected();
  Task<void> disconnect();
  std::optional<std::string> accountName() const;
  std::optional<std::string> preference(const std::string& key) const;

 private:
  TokenImportKeys _keys;
  PreferencesStore& _preferences;
  std::shared_ptr<CredentialStore> _credentials;
  std::shared_ptr<HttpClient> _http;
  IntegrationRevocations* _revocations;
};

// A text member of a JSON object; absent, null or not text gives none.
std::optional<std::string> jsonText(const nlohmann::json& object, const char* key);

}  // namespace tovra
