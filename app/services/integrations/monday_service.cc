#include "app/services/integrations/monday_service.h"

#include <utility>

#include "app/services/integrations/monday_card_parser.h"

namespace tovra {
namespace {

constexpr const char* kUserIdKey = "monday_user_id";
constexpr const char* kMeQuery = "query { me { id name } }";
constexpr const char* kBoardsQuery =
    "query { boards (limit: 50) { id name items_page (limit: 100) { items { id name url "
    "column_values { id type text value } } } } }";

bool hasErrors(const nlohmann::json& reply) {
  const auto errors = reply.find("errors");
  return errors != reply.end() && !errors->is_null();
}

std::string idText(const nlohmann::json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

// A people column naming the user (or a team entry with the user's id). Unreadable column JSON throws.
bool isAssignedTo(const nlohmann::json& item, const std::string& userId) {
  const auto columns = item.find("column_values");
  if (columns == item.end() || !columns->is_array()) return false;
  for (const nlohmann::json& column : *columns) {
    if (jsonText(column, "type") != "people") continue;
    const std::optional<std::string> value = jsonText(column, "value");
    if (!value || value->empty()) continue;
    const nlohmann::json people = nlohmann::json::parse(*value);
    const auto entries = people.find("personsAndTeams");
    if (entries == people.end() || !entries->is_array()) continue;
    for (const nlohmann::json& entry : *entries)
      if (entry.contains("id") && idText(entry.at("id")) == userId) return true;
  }
  return false;
}

}  // namespace

MondayService::MondayService(PreferencesStore& preferences, std::shared_ptr<CredentialStore> credentials,
                             std::string host, std::shared_ptr<HttpClient> http, IntegrationRevocations* revocations)
    : _host(std::move(host)),
      _connection(TokenImportKeys{.providerId = "monday",
                                  .displayName = "Monday",
                                  .keys = {{"monday_token", true}, {kUserIdKey, false}, {"monday_name", false}},
                                  .nameKey = "monday_name"},
                  preferences, std::move(credentials), std::move(http), revocations) {}

Task<HttpResponse> MondayService::_graphql(std::string query, std::string token) {
  const nlohmann::json body = {{"query", std::move(query)}};
  HttpRequest request{.method = "POST",
                      .url = _host + "/v2",
                      .headers = {{"Authorization", token}, {"Content-Type", "application/json"}},
                      .body = body.dump()};
  co_return co_await _connection.send(std::move(request));
}

Task<bool> MondayService::connect(std::string, std::string token, std::optional<std::string>) {
  const HttpResponse answer = co_await _graphql(kMeQuery, token);
  if (answer.status != 200) co_return false;
  const nlohmann::json reply = nlohmann::json::parse(answer.body);
  if (hasErrors(reply)) co_return false;
  const nlohmann::json me = reply.at("data").at("me");
  const std::string userId = idText(me.at("id"));
  co_await _connection.storeCredential("monday_token", token);
  _connection.storePreference(kUserIdKey, userId);
  _connection.storeName(jsonText(me, "name"));
  co_return true;
}

Task<std::vector<models::ExternalTaskCard>> MondayService::fetchImportableCards() {
  const std::string token = (co_await _connection.requireCredentials()).at(0);
  const std::optional<std::string> userId = _connection.preference(kUserIdKey);
  if (!userId) throw TaskImportException(TaskImportErrorType::unauthorized, "Monday is not connected");
  HttpResponse answer = co_await _graphql(kBoardsQuery, token);
  const nlohmann::json reply = co_await _connection.readJson(std::move(answer), true);
  // Errors in a 200 are about the query (complexity, rate), not the credential, so the keys stay.
  if (hasErrors(reply)) throw _connection.apiError(200);
  std::vector<models::ExternalTaskCard> cards;
  for (const nlohmann::json& board : reply.at("data").at("boards")) {
    const std::string boardName = jsonText(board, "name").value_or("");
    for (const nlohmann::json& item : board.at("items_page").at("items"))
      if (isAssignedTo(item, *userId)) cards.push_back(cardFromMondayJson(item, boardName));
  }
  co_return cards;
}

}  // namespace tovra
