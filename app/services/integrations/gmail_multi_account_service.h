// GmailMultiAccountService: the Google mail accounts and each one's starred messages as task cards. The
// access token is used as stored until Gmail answers 401. A refused refresh grant forgets the account
// and is published as a revocation; any other failure keeps it. UI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/core/async/single_flight.h"
#include "app/core/async/task.h"
#include "app/models/external_task_card.h"
#include "app/models/integration_account.h"
#include "app/services/integrations/google_account_connection.h"
#include "app/services/integrations/google_oauth_loopback.h"
#include "app/services/integrations/token_refresh_outcome.h"

namespace tovra {

class GmailAccountStore;
class HttpClient;
class IntegrationRevocations;

class GmailMultiAccountService {
 public:
  static constexpr const char* kProviderId = "gmail";

  struct Hosts {
    std::string apis = "https://www.googleapis.com";    // user info
    std::string gmail = "https://gmail.googleapis.com";
  };

  // `revocations` may be null.
  GmailMultiAccountService(GmailAccountStore& store, GoogleOAuthClient client, Hosts hosts,
                           std::shared_ptr<HttpClient> http = nullptr, IntegrationRevocations* revocations = nullptr);

  std::vector<IntegrationAccount> listAccounts() const;
  Task<GoogleAccountConnectionAttempt> beginConnectAccount();
  // Revokes the refresh token where there is one (failures ignored), then forgets the account.
  Task<void> disconnectAccount(std::string accountId);
  // The cards of every starred message of the account. Throws TaskImportException.
  Task<std::vector<models::ExternalTaskCard>> fetchImportableCards(std::string accountId);

 private:
  Task<nlohmann::json> _getJson(std::string accountId, std::string url);
  Task<TokenRefreshOutcome> _refreshAccessToken(std::string accountId);
  Task<void> _forget(std::string accountId);

  GmailAccountStore& _store;
  std::string _oauthHost;
  Hosts _hosts;
  std::shared_ptr<HttpClient> _http;
  GoogleOAuthLoopback _loopback;
  IntegrationRevocations* _revocations;
  // One refresh per account at a time: Google may rotate refresh tokens, so one sent twice can be refused.
  SingleFlightGroup<TokenRefreshOutcome> _refreshes;
};

}  // namespace tovra
