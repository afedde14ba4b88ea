#include "app/services/integrations/teams_service.h"

#include "app/core/async/capture_failure.h"
#include "app/core/http/url.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/integrations/graph_pages.h"
#include "app/services/integrations/task_import_exception.h"
#include "app/services/integrations/teams_card_parser.h"

namespace tovra {
namespace {

TaskImportException importFailure(const AuthorizedReadError& error) {
  switch (error.kind()) {
    case AuthorizedReadError::Kind::notConnected:
      return {TaskImportErrorType::unauthorized, "Microsoft Teams is not connected"};
    case AuthorizedReadError::Kind::revoked:
      return {TaskImportErrorType::unauthorized, "Microsoft Teams authorization was revoked"};
    case AuthorizedReadError::Kind::api:
      return {TaskImportErrorType::api, "Microsoft Graph error " + std::to_string(error.status())};
    case AuthorizedReadError::Kind::offline: break;
  }
  return {TaskImportErrorType::offline, error.what()};
}

}  // namespace

TeamsService::TeamsService(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
                           std::string clientId, MicrosoftHosts hosts, std::shared_ptr<HttpClient> http,
                           IntegrationRevocations* revocations)
    : _preferences(preferences),
      _graph(MicrosoftGraphIntegration{kProviderId, kScope, "teams_access_token", "teams_refresh_token",
                                       "teams_expires_at", kNameKey},
             std::move(clientId), std::move(hosts), preferences, std::move(credentials), std::move(http),
             revocations) {}

Task<bool> TeamsService::connect(std::string, std::string, std::optional<std::string>) { co_return false; }

std::optional<std::string> TeamsService::connectedAccountName() const { return _preferences.getString(kNameKey); }

Task<bool> TeamsService::connectWithAuthorizationCode(std::string code) {
  if (!co_await _graph.exchangeCode(std::move(code))) co_return false;
  const std::optional<nlohmann::json> me = co_await _graph.fetchMe();
  if (me) {
    if (const auto name = me->find("displayName"); name != me->end() && name->is_string())
      _preferences.setString(kNameKey, name->get<std::string>());
  }
  co_return true;
}

Task<std::vector<models::ExternalTaskCard>> TeamsService::fetchImportableCards() {
  std::optional<std::string> url =
      appendQuery(_graph.graphHost() + "/v1.0/me/chats", {{"$expand", "lastMessagePreview"}, {"$top", "50"}});
  std::vector<models::ExternalTaskCard> cards;
  while (url) {
    const HttpHeaders noHeaders;
    Captured<nlohmann::json> page = co_await captureFailure(_graph.getJson(*url, noHeaders));
    if (page.failure && failureIs<AuthorizedReadError>(page.failure)) {
      try {
        std::rethrow_exception(page.failure);
      } catch (const AuthorizedReadError& error) {
        throw importFailure(error);
      }
    }
    if (page.failure) std::rethrow_exception(page.failure);
    if (const auto value = page.value->find("value"); value != page.value->end() && value->is_array())
      for (const nlohmann::json& chat : *value) cards.push_back(cardFromTeamsChatJson(chat));
    url = graphNextLink(*page.value, _graph.graphHost());
  }
  co_return cards;
}

}  // namespace tovra
