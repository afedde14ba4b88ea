#include "app/services/integrations/gmail_multi_account_service.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

#include "app/core/async/capture_failure.h"
#include "app/core/http/http_client.h"
#include "app/core/http/path_segment.h"
#include "app/core/http/url.h"
#include "app/core/log/app_logger.h"
#include "app/services/integrations/authorized_json_read.h"
#include "app/services/integrations/gmail_account_store.h"
#include "app/services/integrations/gmail_card_parser.h"
#include "app/services/integrations/google_account_tokens.h"
#include "app/services/integrations/integration_revocations.h"
#include "app/services/integrations/task_import_exception.h"

namespace tovra {
namespace {

constexpr const char* kTag = "Gmail";

// The path of one listed message, or nothing for an entry no request can name (no string id, or an id
// such as ".." that a path cannot hold): one such entry is skipped, not the whole list.
std::optional<std::string> messagePath(const std::string& messages, const nlohmann::json& entry) {
  const auto id = entry.find("id");
  if (id == entry.end() || !id->is_string()) return std::nullopt;
  try {
    // Ids go into the path encoded: an id is outside input.
    return messages + "/" + encodePathSegment(id->get<std::string>());
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

TaskImportException importFailure(const AuthorizedReadError& error) {
  switch (error.kind()) {
    case AuthorizedReadError::Kind::notConnected:
      return {TaskImportErrorType::unauthorized, "Gmail account is not connected"};
    case AuthorizedReadError::Kind::revoked:
      return {TaskImportErrorType::unauthorized, "Gmail authorization was revoked"};
    case AuthorizedReadError::Kind::api:
      return {TaskImportErrorType::api, "Gmail API error " + std::to_string(error.status())};
    case AuthorizedReadError::Kind::offline: break;
  }
  return {TaskImportErrorType::offline, error.what()};
}

}  // namespace

GmailMultiAccountService::GmailMultiAccountService(GmailAccountStore& store, GoogleOAuthClient client, Hosts hosts,
                                                   std::shared_ptr<HttpClient> http,
                                                   IntegrationRevocations* revocations)
    : _store(store),
      _oauthHost(client.oauthHost),
      _hosts(std::move(hosts)),
      _http(http ? std::move(http) : std::make_shared<HttpClient>()),
      _loopback(std::move(client), _http),
      _revocations(revocations) {}

std::vector<IntegrationAccount> GmailMultiAccountService::listAccounts() const { return _store.listAccounts(); }

Task<GoogleAccountConnectionAttempt> GmailMultiAccountService::beginConnectAccount() {
  AddGoogleAccount add = addGoogleAccountTo(&_store);
  co_return co_await beginGoogleAccountConnection(_loopback, _http, _hosts.apis, "gmail.readonly", std::move(add));
}

Task<void> GmailMultiAccountService::disconnectAccount(std::string accountId) {
  co_await revokeAndRemoveGoogleAccount(&_store, _http, _oauthHost, accountId);
}

Task<TokenRefreshOutcome> GmailMultiAccountService::_refreshAccessToken(std::string accountId) {
  auto refreshOnce = [this, accountId] { return refreshGoogleAccessToken(&_store, &_loopback, accountId); };
  return _refreshes.run(accountId, refreshOnce);
}

Task<void> GmailMultiAccountService::_forget(std::string accountId) {
  co_await _store.removeAccount(accountId);
  if (_revocations) _revocations->publish({kProviderId, accountId});
}

Task<nlohmann::json> GmailMultiAccountService::_getJson(std::string accountId, std::string url) {
  TokenUpkeep upkeep;
  // The stored token as it is: its expiry is not consulted, a 401 brings the refresh.
  upkeep.stored = [this, accountId]() -> Task<StoredAccessToken> {
    StoredAccessToken stored;
    stored.token = co_await _store.accessToken(accountId);
    co_return stored;
  };
  upkeep.refresh = [this, accountId] { return _refreshAccessToken(accountId); };
  upkeep.forget = [this, accountId] { return _forget(accountId); };
  const HttpHeaders noHeaders;
  Captured<nlohmann::json> read = co_await captureFailure(readAuthorizedJson(_http, std::move(url), noHeaders, upkeep));
  if (read.failure && failureIs<AuthorizedReadError>(read.failure)) {
    try {
      std::rethrow_exception(read.failure);
    } catch (const AuthorizedReadError& error) {
      throw importFailure(error);
    }
  }
  if (read.failure) std::rethrow_exception(read.failure);
  co_return std::move(*read.value);
}

Task<std::vector<models::ExternalTaskCard>> GmailMultiAccountService::fetchImportableCards(std::string accountId) {
  std::vector<models::ExternalTaskCard> cards;
  const std::string messages = _hosts.gmail + "/gmail/v1/users/me/messages";
  std::optional<std::string> pageToken;
  do {
    QueryParameters query = {{"q", "is:starred"}, {"maxResults", "50"}};
    if (pageToken) query.push_back({"pageToken", *pageToken});
    const nlohmann::json list = co_await _getJson(accountId, appendQuery(messages, query));
    if (const auto entries = list.find("messages"); entries != list.end() && entries->is_array()) {
      for (const nlohmann::json& entry : *entries) {
        const std::optional<std::string> path = messagePath(messages, entry);
        if (!path) {
          AppLogger::warning(kTag, "Skipped a starred message whose id cannot be requested");
          continue;
        }
        const std::string url = appendQuery(*path, {{"format", "metadata"}, {"metadataHeaders", "Subject"}});
        const nlohmann::json message = co_await _getJson(accountId, url);
        cards.push_back(cardFromGmailJson(message));
      }
    }
    pageToken.reset();
    if (const auto next = list.find("nextPageToken"); next != list.end() && next->is_string())
      pageToken = next->get<std::string>();
  } while (pageToken);
  co_return cards;
}

}  // namespace tovra
