// MicrosoftGraphConnection: one Microsoft account signed in for one Graph integration (a microsoftOnly row)
// with a pasted code: the PKCE authorization address, the code exchange, the token upkeep and the Graph
// reads. The verifier of the last address is held in memory only. A refused refresh grant forgets the
// connection and is published as a revocation; any other failure keeps it. One refresh runs at a time:
// the service rotates refresh tokens, so the reads of a week that find the token expired together join
// the refresh in progress rather than each sending the same refresh token. Nothing here is logged:
// codes, verifiers and tokens are secrets. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/core/async/single_flight.h"
#include "app/core/async/task.h"
#include "app/core/http/http_headers.h"
#include "app/services/integrations/authorized_json_read.h"
#include "app/services/integrations/token_refresh_outcome.h"

namespace tovra {

class CredentialStore;
class HttpClient;
class IntegrationRevocations;
class PreferencesStore;

struct MicrosoftHosts {
  std::string login = "https://login.microsoftonline.com";
  std::string graph = "https://graph.microsoft.com";
};

// What tells the two integrations apart.
struct MicrosoftGraphIntegration {
  std::string providerId;      // as revocations name it
  std::string scope;           // "offline_access Calendars.ReadWrite"
  std::string accessTokenKey;  // credential store
  std::string refreshTokenKey; // credential store; connected while it is stored
  std::string expiresAtKey;    // preferences, ms since the Unix epoch
  std::string accountKey;      // preferences: the account's address or name
};

class MicrosoftGraphConnection {
 public:
  // An empty `clientId` makes every exchange false without a request. `revocations` may be null.
  MicrosoftGraphConnection(MicrosoftGraphIntegration integration, std::string clientId, MicrosoftHosts hosts,
                           PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
                           std::shared_ptr<HttpClient> http, IntegrationRevocations* revocations);

  const std::string& graphHost() const { return _hosts.graph; }
  const MicrosoftGraphIntegration& integration() const { return _integration; }

  // A new verifier, kept in place of any earlier one, and the consent address with its challenge.
  std::string buildAuthorizeUrl();
  // Exchanges the pasted code with the kept verifier and stores the tokens. False without a verifier or
  // client id (no request) and for any answer but 200; a transport failure reaches the caller.
  Task<bool> exchangeCode(std::string code);
  Task<bool> isConnected();
  // Removes the tokens, the expiry and the account value.
  Task<void> disconnect();

  Task<StoredAccessToken> validAccessToken();
  // A granted answer is stored only while the refresh token it replaced is still the stored one (else
  // the outcome is `missing`): a disconnect meanwhile stays a disconnect. A call while a refresh runs
  // joins it and has its outcome.
  Task<TokenRefreshOutcome> refreshAccessToken();

  // A Graph read with a usable token. Throws AuthorizedReadError.
  Task<nlohmann::json> getJson(std::string url, HttpHeaders extraHeaders);
  // `/v1.0/me` with a usable token: none without a token, for any status but 200, and when Graph cannot
  // be reached (the lookup of a name must not undo a connection just made).
  Task<std::optional<nlohmann::json>> fetchMe();

 private:
  // Stops writing once `generation` is no longer the current one.
  Task<void> _persistTokens(GoogleOAuthTokens tokens, std::uint64_t generation);
  Task<TokenRefreshOutcome> _refreshOnce();
  Task<void> _forget();

  MicrosoftGraphIntegration _integration;
  std::string _clientId;
  MicrosoftHosts _hosts;
  PreferencesStore& _preferences;
  std::shared_ptr<CredentialStore> _credentials;
  std::shared_ptr<HttpClient> _http;
  // Bumped by every disconnect and sign-in, before their first await.
  std::uint64_t _generation = 0;
  IntegrationRevocations* _revocations;
  std::optional<std::string> _verifier;
  SingleFlight<TokenRefreshOutcome> _refresh;
};

}  // namespace tovra
