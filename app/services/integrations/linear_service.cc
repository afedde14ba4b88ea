#include "app/services/integrations/linear_service.h"

#include <utility>

#include "app/services/integrations/linear_card_parser.h"

namespace tovra {
namespace {

constexpr const char* kViewerQuery = "query { viewer { id name } }";
constexpr const char* kIssuesQuery =
    "query($after: String) { viewer { assignedIssues(first: 50, after: $after, "
    "filter: { state: { type: { nin: [\"completed\", \"canceled\"] } } }) { "
    "nodes { id identifier title description url dueDate team { name } } "
    "pageInfo { hasNextPage endCursor } } } }";

bool hasErrors(const nlohmann::json& reply) {
  const auto errors = reply.find("errors");
  return errors != reply.end() && !errors->is_null();
}

// Only Linear's own verdict on the credential forgets it; a rate limit or a too complex query does not.
bool refusesCredential(const nlohmann::json& reply) {
  const nlohmann::json& errors = reply.at("errors");
  if (!errors.is_array()) return false;
  for (const nlohmann::json& error : errors) {
    if (!error.is_object() || !error.contains("extensions")) continue;
    if (jsonText(error.at("extensions"), "code") == "AUTHENTICATION_ERROR") return true;
  }
  return false;
}

}  // namespace

LinearService::LinearService(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
                             std::string host, std::shared_ptr<HttpClient> http, IntegrationRevocations* revocations)
    : _host(std::move(host)),
      _connection(TokenImportKeys{.providerId = "linear",
                                  .displayName = "Linear",
                                  .keys = {{"linear_token", true}, {"linear_name", false}},
                                  .nameKey = "linear_name"},
                  preferences, std::move(credentials), std::move(http), revocations) {}

Task<HttpResponse> LinearService::_graphql(std::string query, nlohmann::json variables, std::string token) {
  nlohmann::json body = {{"query", std::move(query)}};
  if (!variables.is_null()) body["variables"] = std::move(variables);
  HttpRequest request{.method = "POST",
                      .url = _host + "/graphql",
                      .headers = {{"Authorization", token}, {"Content-Type", "application/json"}},
                      .body = body.dump()};
  co_return co_await _connection.send(std::move(request));
}

Task<bool> LinearService::connect(std::string, std::string token, std::optional<std::string>) {
  const HttpResponse answer = co_await _graphql(kViewerQuery, nullptr, token);
  if (answer.status != 200) co_return false;
  const nlohmann::json reply = nlohmann::json::parse(answer.body);
  if (hasErrors(reply)) co_return false;
  std::optional<std::string> name;
  if (const auto data = reply.find("data"); data != reply.end() && data->is_object() && data->contains("viewer"))
    name = jsonText(data->at("viewer"), "name");
  co_await _connection.storeCredential("linear_token", token);
  _connection.storeName(name);
  co_return true;
}

Task<std::vector<models::ExternalTaskCard>> LinearService::fetchImportableCards() {
  const std::string token = (co_await _connection.requireCredentials()).at(0);
  std::vector<models::ExternalTaskCard> cards;
  nlohmann::json after = nullptr;
  while (true) {
    nlohmann::json variables = {{"after", after}};
    HttpResponse answer = co_await _graphql(kIssuesQuery, std::move(variables), token);
    const nlohmann::json reply = co_await _connection.readJson(std::move(answer), true);
    if (hasErrors(reply)) {
      if (refusesCredential(reply)) co_await _connection.revoke();
      throw _connection.apiError(200);
    }
    const nlohmann::json& issues = reply.at("data").at("viewer").at("assignedIssues");
    for (const nlohmann::json& issue : issues.at("nodes")) cards.push_back(cardFromLinearJson(issue));
    const nlohmann::json& pageInfo = issues.at("pageInfo");
    if (!pageInfo.value("hasNextPage", false)) break;
    after = pageInfo.at("endCursor").get<std::string>();
  }
  co_return cards;
}

}  // namespace tovra
