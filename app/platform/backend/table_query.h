// TableQuery: one request to a REST table of the hosted backend (its /rest/v1 interface).
//
//   auto rows = co_await client.from("tracking_rules").select("*,category:categories(*)")
//                   .eq("app_name", "Slack").execute();
//
// A query is a small value: the awaited operations copy it, so a temporary builder is safe to await.
// Filters are equality filters on columns; values are sent as the backend reads them ("eq.<text>").
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/async/task.h"

namespace tovra {

class BackendClient;

class TableQuery {
 public:
  struct UpsertOptions {
    std::string onConflict = "id";     // the column(s) that identify a row, comma-separated
    bool returnRepresentation = true;  // answer with the stored rows
  };

  TableQuery(BackendClient& client, std::string table);

  // The columns to return, with embedded rows ("*,category:categories(*)"); "*" when not set.
  TableQuery& select(std::string columns);
  // column = value. A JSON null filters for "is.null"; booleans and numbers are sent as their text.
  TableQuery& eq(std::string column, nlohmann::ordered_json value);
  TableQuery& limit(int count);
  // Rows sorted by `column`, the latest value first when `descending` (sent as "order=<column>.desc").
  TableQuery& order(std::string column, bool descending);

  // GET: the matching rows (a JSON array). Throws RestError for an error answer.
  Task<nlohmann::ordered_json> execute() const;
  // GET with limit 1: the first matching row, or none.
  Task<std::optional<nlohmann::ordered_json>> maybeSingle() const;
  // POST of one row (an object) or several (an array), merged into existing rows with the same
  // conflict columns. Gives the stored rows, or an empty array without representation.
  Task<nlohmann::ordered_json> upsert(nlohmann::ordered_json rows, UpsertOptions options) const;
  Task<nlohmann::ordered_json> upsert(nlohmann::ordered_json rows) const { return upsert(std::move(rows), UpsertOptions()); }
  // DELETE of the rows that match the filters. Refuses (std::invalid_argument) without a filter, so that
  // a slip never empties a table.
  Task<void> remove() const;

  const std::string& table() const { return _table; }

 private:
  static Task<nlohmann::ordered_json> _execute(TableQuery query);
  static Task<std::optional<nlohmann::ordered_json>> _first(TableQuery query);
  static Task<nlohmann::ordered_json> _upsert(TableQuery query, nlohmann::ordered_json rows, UpsertOptions options);
  static Task<void> _remove(TableQuery query);

  BackendClient* _client;
  std::string _table;
  std::optional<std::string> _select;
  std::vector<std::pair<std::string, std::string>> _filters;  // column, "eq.value" / "is.null"
  std::optional<int> _limit;
  std::optional<std::string> _order;  // "<column>.asc" or "<column>.desc"
};

}  // namespace tovra
