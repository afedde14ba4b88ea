#include "app/services/integrations/asana_service.h"

#include <utility>

#include "app/core/http/url.h"
#include "app/services/integrations/asana_card_parser.h"

namespace tovra {

AsanaService::AsanaService(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
                           std::string host, std::shared_ptr<HttpClient> http, IntegrationRevocations* revocations)
    : _host(std::move(host)),
      _connection(TokenImportKeys{.providerId = "asana",
                                  .displayName = "Asana",
                                  .keys = {{"asana_token", true}, {"asana_name", false}},
                                  .nameKey = "asana_name"},
                  preferences, std::move(credentials), std::move(http), revocations) {}

Task<HttpResponse> AsanaService::_get(std::string pathAndQuery, std::string token) {
  HttpRequest request{.url = _host + "/api/1.0" + pathAndQuery, .headers = {{"Authorization", "Bearer " + token}}};
  co_return co_await _connection.send(std::move(request));
}

Task<bool> AsanaService::connect(std::string, std::string token, std::optional<std::string>) {
  const HttpResponse me = co_await _get("/users/me", token);
  if (me.status != 200) co_return false;
  const nlohmann::json user = nlohmann::json::parse(me.body).at("data");
  co_await _connection.storeCredential("asana_token", token);
  _connection.storeName(jsonText(user, "name"));
  co_return true;
}

Task<std::vector<models::ExternalTaskCard>> AsanaService::fetchImportableCards() {
  const std::string token = (co_await _connection.requireCredentials()).at(0);
  HttpResponse me = co_await _get("/users/me", token);
  const nlohmann::json user = (co_await _connection.readJson(std::move(me), true)).at("data");
  std::vector<models::ExternalTaskCard> cards;
  if (!user.contains("workspaces")) co_return cards;
  for (const nlohmann::json& workspace : user.at("workspaces")) {
    const std::string query = buildQuery({{"assignee", "me"},
                                          {"workspace", workspace.at("gid").get<std::string>()},
                                          {"completed_since", "now"},
                                          {"opt_fields", "name,notes,due_on,permalink_url,projects.name"}});
    HttpResponse page = co_await _get("/tasks?" + query, token);
    const nlohmann::json listed = co_await _connection.readJson(std::move(page), false);
    for (const nlohmann::json& task : listed.at("data")) cards.push_back(cardFromAsanaJson(task));
  }
  co_return cards;
}

}  // namespace tovra
