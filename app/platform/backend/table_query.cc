#include "app/platform/backend/table_query.h"

#include <stdexcept>

#include "app/core/log/app_logger.h"
#include "app/platform/backend/backend_client.h"
#include "app/platform/backend/backend_errors.h"
#include "app/platform/backend/http_sender.h"

namespace tovra {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kTag = "BackendClient";

// Table and column names come from the code; anything else is a programming error.
void requireIdentifier(const std::string& name, const char* what) {
  bool ok = !name.empty() && !(name[0] >= '0' && name[0] <= '9');
  for (char c : name) ok = ok && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
  if (!ok) throw std::invalid_argument(std::string("Not a ") + what + " name: " + name);
}

std::string filterText(const Json& value) {
  if (value.is_null()) return "is.null";
  if (value.is_string()) return "eq." + value.get<std::string>();
  if (value.is_boolean() || value.is_number()) return "eq." + value.dump();
  throw std::invalid_argument("A filter value must be text, a number, a boolean or null");
}

RestError restErrorFrom(const HttpResponse& response) {
  std::string message = "Request failed with status " + std::to_string(response.status);
  std::string code, details, hint;
  const Json json = Json::parse(response.body, nullptr, false);
  auto text = [&json](const char* key) -> std::string {
    auto it = json.find(key);
    return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  if (json.is_object()) {
    if (auto m = text("message"); !m.empty()) message = m;
    code = text("code");
    details = text("details");
    hint = text("hint");
  }
  return RestError(message, response.status, code, details, hint);
}

Json readRows(const HttpResponse& response) {
  if (response.body.empty()) return Json::array();
  Json json = Json::parse(response.body, nullptr, false);
  if (json.is_object()) return Json::array({json});
  if (!json.is_array()) throw RestError("Unreadable answer from the backend", response.status);
  return json;
}

void throwIfFailed(const HttpResponse& response, const std::string& method, const std::string& table) {
  if (response.isSuccess()) return;
  if (response.header(kHeldForLaterHeader)) {
    AppLogger::debug(kTag, method + " /rest/v1/" + table + " is held to go out later");
    throw RestWriteHeld("The write is held in the upload queue", response.status);
  }
  RestError error = restErrorFrom(response);
  AppLogger::debug(kTag, method + " /rest/v1/" + table + " answered " + std::to_string(response.status) +
                             (error.code().empty() ? std::string() : " (" + error.code() + ")"));
  throw error;
}

}  // namespace

TableQuery::TableQuery(BackendClient& client, std::string table) : _client(&client), _table(std::move(table)) {
  requireIdentifier(_table, "table");
}

TableQuery& TableQuery::select(std::string columns) {
  _select = std::move(columns);
  return *this;
}

TableQuery& TableQuery::eq(std::string column, Json value) {
  requireIdentifier(column, "column");
  _filters.emplace_back(std::move(column), filterText(value));
  return *this;
}

TableQuery& TableQuery::limit(int count) {
  _limit = count;
  return *this;
}

TableQuery& TableQuery::order(std::string column, bool descending) {
  _order = std::move(column) + (descending ? ".desc" : ".asc");
  return *this;
}

Task<Json> TableQuery::execute() const { return _execute(*this); }

Task<std::optional<Json>> TableQuery::maybeSingle() const {
  TableQuery query = *this;
  query.limit(1);
  return _first(std::move(query));
}

Task<std::optional<Json>> TableQuery::_first(TableQuery query) {
  Json rows = co_await _execute(std::move(query));
  if (rows.empty()) co_return std::nullopt;
  co_return rows.front();
}

Task<Json> TableQuery::upsert(Json rows, UpsertOptions options) const { return _upsert(*this, std::move(rows), std::move(options)); }

Task<void> TableQuery::remove() const {
  if (_filters.empty()) throw std::invalid_argument("A delete needs at least one filter");
  return _remove(*this);
}

Task<Json> TableQuery::_execute(TableQuery query) {
  QueryParameters parameters;
  parameters.emplace_back("select", query._select.value_or("*"));
  for (const auto& filter : query._filters) parameters.push_back(filter);
  if (query._order) parameters.emplace_back("order", *query._order);
  if (query._limit) parameters.emplace_back("limit", std::to_string(*query._limit));
  HttpHeaders headers = {{"Accept", "application/json"}};
  HttpResponse response =
      co_await query._client->sendAuthorized("GET", "/rest/v1/" + query._table, std::move(parameters), std::move(headers), "");
  throwIfFailed(response, "GET", query._table);
  co_return readRows(response);
}

Task<Json> TableQuery::_upsert(TableQuery query, Json rows, UpsertOptions options) {
  if (!rows.is_object() && !rows.is_array()) throw std::invalid_argument("An upsert takes a row or an array of rows");
  QueryParameters parameters;
  parameters.emplace_back("on_conflict", options.onConflict);
  if (query._select && options.returnRepresentation) parameters.emplace_back("select", *query._select);
  for (const auto& filter : query._filters) parameters.push_back(filter);
  HttpHeaders headers = {
      {"Content-Type", "application/json"},
      {"Prefer", std::string("resolution=merge-duplicates,return=") + (options.returnRepresentation ? "representation" : "minimal")}};
  std::string body = rows.dump();
  HttpResponse response = co_await query._client->sendAuthorized("POST", "/rest/v1/" + query._table, std::move(parameters),
                                                                 std::move(headers), std::move(body));
  throwIfFailed(response, "POST", query._table);
  if (!options.returnRepresentation) co_return Json::array();
  co_return readRows(response);
}

Task<void> TableQuery::_remove(TableQuery query) {
  QueryParameters parameters = query._filters;
  HttpHeaders headers = {{"Prefer", "return=minimal"}};
  HttpResponse response = co_await query._client->sendAuthorized("DELETE", "/rest/v1/" + query._table,
                                                                 std::move(parameters), std::move(headers), "");
  throwIfFailed(response, "DELETE", query._table);
}

}  // namespace tovra
