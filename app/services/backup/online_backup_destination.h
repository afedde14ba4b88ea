// OnlineBackupDestination: what the destinations reached over HTTP with a user-pasted bearer token share.
//
// The token lives in the credential store (never in the preferences, never in a log line); the account
// label is a preference. connect tries the token by asking for the account and keeps it only when the
// answer is 200 and decodes. Every request runs under a network guard (no answer: offline) and every
// answer's status is checked: 401 disconnects the destination, then fails unauthorized; another status
// outside the operation's success set fails api with "<Service> API error <status>".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/http/http_client.h"
#include "app/services/backup/backup_destination.h"

namespace tovra {

class CredentialStore;
class PreferencesStore;

class OnlineBackupDestination : public BackupDestination {
 public:
  struct Names {
    std::string providerId;      // "dropbox"
    std::string serviceName;     // "Dropbox", in messages
    std::string tokenKey;        // in the credential store
    std::string accountNameKey;  // in the preferences
  };

  OnlineBackupDestination(Names names, PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
                          std::shared_ptr<HttpClient> http);

  std::string providerId() const override { return _names.providerId; }
  // True when a token is stored.
  Task<bool> isConnected() override;
  std::optional<std::string> connectedAccountName() const override;
  // A failed connect (other status, undecodable answer, no answer) leaves nothing stored, not even an
  // earlier token: the destination is then not connected, which is what the caller shows.
  Task<bool> connect(std::string token) override;
  // Removes the token and the account name.
  Task<void> disconnect() override;

 protected:
  // The account request, without Authorization.
  virtual HttpRequest accountRequest() const = 0;
  // The account label in a 200 answer, or none.
  virtual std::optional<std::string> accountNameFrom(const nlohmann::json& answer) const = 0;

  // Sends with the stored token ("<Service> is not connected" without one) and under the network guard.
  // Redirects are followed by hand, so the token stays on the service's own origin.
  Task<HttpResponse> authorizedSend(HttpRequest request);
  // Passes 200 and `alsoAccepted`; 401 disconnects and fails unauthorized; any other fails api.
  Task<void> checkStatus(int status, int alsoAccepted = 200);
  const std::string& serviceName() const { return _names.serviceName; }

 private:
  Task<bool> _tryToken(std::string token);
  Task<HttpResponse> _guardedSend(HttpRequest request);

  Names _names;
  PreferencesStore& _preferences;
  std::shared_ptr<CredentialStore> _credentials;
  std::shared_ptr<HttpClient> _http;
};

// Entries newest first (stable for equal times).
void sortNewestFirst(std::vector<BackupEntry>& entries);
// An ISO-8601 time of a service answer; a value that does not parse fails with std::runtime_error.
DateTime parseServiceTime(const nlohmann::json& value);

}  // namespace tovra
