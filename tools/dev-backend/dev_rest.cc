#include "tools/dev-backend/dev_rest.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>

#include "app/core/ids/uuid.h"
#include "tools/dev-backend/dev_http.h"
#include "tools/dev-backend/select_list.h"

namespace tovra::devbackend {
namespace {

const std::set<std::string> kReservedParameters = {"select", "limit", "on_conflict", "columns", "order"};

// Raised inside a write transaction to roll it back and answer with `response`.
struct Refusal {
  LoopbackResponse response;
};

bool isIdentifier(const std::string& name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto end = text.find(',', start);
    out.push_back(trim(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

struct Preferences {
  bool mergeDuplicates = false;
  bool representation = false;
};

Preferences readPrefer(const LoopbackRequest& request) {
  Preferences out;
  for (const auto& [name, value] : request.headers) {
    if (name.size() != 6 || strncasecmp(name.c_str(), "Prefer", 6) != 0) continue;
    for (const auto& token : splitList(value)) {
      if (token == "resolution=merge-duplicates") out.mergeDuplicates = true;
      if (token == "return=representation") out.representation = true;
    }
  }
  return out;
}

bool validEmbeddings(const std::vector<SelectItem>& items) {
  for (const auto& item : items) {
    if (item.kind != SelectItem::Kind::embed) continue;
    if (!foreignKeyFor(item.name) || !validEmbeddings(item.inner)) return false;
  }
  return true;
}

bool equalsText(const Json& cell, const std::string& text) {
  if (cell.is_string()) return cell.get<std::string>() == text;
  if (cell.is_boolean()) return text == (cell.get<bool>() ? "true" : "false");
  if (cell.is_number_integer()) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value == cell.get<std::int64_t>();
  }
  if (cell.is_number()) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && value == cell.get<double>();
  }
  return false;
}

}  // namespace

LoopbackResponse DevRest::handle(const LoopbackRequest& request, const std::optional<std::string>& userId) {
  const std::string name = request.path.substr(std::string("/rest/v1/").size());
  const TableInfo* table = findTable(name);
  if (!table) return restFailure(404, "PGRST205", "Could not find the table 'public." + name + "' in the schema cache");
  if (request.method == "GET") return _read(*table, request, userId);
  if (request.method != "POST" && request.method != "DELETE")
    return restFailure(405, "PGRST117", "Unsupported HTTP method: " + request.method);
  if (!userId) return restFailure(401, "42501", "permission denied for table " + name);
  if (request.method == "POST") return _upsert(*table, request, *userId);
  return _delete(*table, request, *userId);
}

bool DevRest::_matches(const Json& row, const std::vector<Filter>& filters) {
  for (const auto& filter : filters) {
    auto it = row.find(filter.column);
    const bool missing = it == row.end() || it->is_null();
    if (filter.isNull ? !missing : (missing || !equalsText(*it, filter.value))) return false;
  }
  return true;
}

namespace {

// The filters of the query string; throws std::invalid_argument for an operator this server lacks.
template <typename Filter>
std::vector<Filter> readFilters(const LoopbackRequest& request) {
  std::vector<Filter> filters;
  for (const auto& [key, value] : request.query) {
    if (kReservedParameters.count(key)) continue;
    if (!isIdentifier(key)) throw std::invalid_argument("bad column " + key);
    if (value == "is.null") {
      filters.push_back(Filter{key, true, {}});
    } else if (value.rfind("eq.", 0) == 0) {
      filters.push_back(Filter{key, false, value.substr(3)});
    } else {
      throw std::invalid_argument("unsupported operator in " + key);
    }
  }
  return filters;
}

}  // namespace

LoopbackResponse DevRest::_read(const TableInfo& table, const LoopbackRequest& request, const std::optional<std::string>& userId) {
  std::vector<Filter> filters;
  std::vector<SelectItem> select;
  try {
    filters = readFilters<Filter>(request);
    select = parseSelect(request.queryValue("select").value_or("*"));
  } catch (const std::invalid_argument& e) {
    return restFailure(400, "PGRST100", std::string("failed to parse query: ") + e.what());
  }
  if (!validEmbeddings(select))
    return restFailure(400, "PGRST200", "Could not find a relationship for an embedded table in the schema cache");
  std::optional<std::size_t> limit;
  if (auto text = request.queryValue("limit")) {
    try {
      const long value = std::stol(*text);
      if (value < 0) throw std::invalid_argument("negative");
      limit = static_cast<std::size_t>(value);
    } catch (const std::exception&) {
      return restFailure(400, "PGRST100", "limit is not a number");
    }
  }
  std::map<std::string, std::vector<StoredRow>> related;
  RowLookup lookup = [&](const std::string& relatedTable, const Json& id) -> Json {
    auto [it, added] = related.try_emplace(relatedTable);
    if (added) it->second = _store->visibleRows(relatedTable, userId);
    for (const auto& row : it->second)
      if (row.body.value("id", Json()) == id) return row.body;
    return nullptr;
  };
  // "order=<column>.asc|.desc": a stable sort of the matching rows; rows without the column come last
  // ascending and first descending, as the real backend orders them by default.
  std::optional<std::pair<std::string, bool>> order;
  if (auto text = request.queryValue("order")) {
    const auto dot = text->rfind('.');
    const std::string column = dot == std::string::npos ? *text : text->substr(0, dot);
    const std::string direction = dot == std::string::npos ? "asc" : text->substr(dot + 1);
    if (!isIdentifier(column) || (direction != "asc" && direction != "desc"))
      return restFailure(400, "PGRST100", "failed to parse order");
    order.emplace(column, direction == "desc");
  }
  std::vector<Json> matching;
  for (const auto& row : _store->visibleRows(table.name, userId))
    if (_matches(row.body, filters)) matching.push_back(row.body);
  if (order) {
    const std::string column = order->first;
    const bool descending = order->second;
    std::stable_sort(matching.begin(), matching.end(), [&](const Json& a, const Json& b) {
      const Json left = a.value(column, Json()), right = b.value(column, Json());
      if (left.is_null() || right.is_null())
        return descending ? left.is_null() && !right.is_null() : !left.is_null() && right.is_null();
      return descending ? right < left : left < right;
    });
  }
  Json out = Json::array();
  for (const Json& body : matching) {
    if (limit && out.size() >= *limit) break;
    out.push_back(shapeRow(body, select, lookup));
  }
  return jsonAnswer(200, out);
}

LoopbackResponse DevRest::_upsert(const TableInfo& table, const LoopbackRequest& request, const std::string& userId) {
  Json body = Json::parse(request.body, nullptr, false);
  if (body.is_object()) body = Json::array({body});
  if (!body.is_array()) return restFailure(400, "PGRST102", "Empty or invalid json");
  for (const auto& row : body)
    if (!row.is_object()) return restFailure(400, "PGRST102", "All object keys must match");
  std::vector<SelectItem> select;
  try {
    readFilters<Filter>(request);
    select = parseSelect(request.queryValue("select").value_or("*"));
  } catch (const std::invalid_argument& e) {
    return restFailure(400, "PGRST100", std::string("failed to parse query: ") + e.what());
  }
  if (!validEmbeddings(select))
    return restFailure(400, "PGRST200", "Could not find a relationship for an embedded table in the schema cache");
  const Preferences prefer = readPrefer(request);
  std::vector<std::string> conflictColumns =
      splitList(request.queryValue("on_conflict").value_or(table.id == TableInfo::Id::none ? "user_id" : "id"));
  for (const auto& column : conflictColumns)
    if (!isIdentifier(column)) return restFailure(400, "PGRST100", "bad on_conflict column");

  std::vector<Json> written;
  try {
    _store->db().transaction([&] {
      for (Json row : body) {
        if (table.owned) {
          auto owner = row.find("user_id");
          if (owner == row.end()) {
            row["user_id"] = userId;
          } else if (!owner->is_string() || owner->get<std::string>() != userId) {
            throw Refusal{restFailure(403, "42501", "new row violates row-level security policy for table \"" + table.name + "\"")};
          }
        }
        if (!row.contains("id") || row["id"].is_null()) {
          if (table.id == TableInfo::Id::uuid) row["id"] = Uuid::v4();
          if (table.id == TableInfo::Id::integer) row["id"] = _store->nextIntegerId(table.name);
        }
        std::vector<std::pair<std::string, Json>> key;
        for (const auto& column : conflictColumns)
          if (row.contains(column) && !row[column].is_null()) key.emplace_back(column, row[column]);
        std::optional<StoredRow> existing;
        if (key.size() == conflictColumns.size()) existing = _store->findRow(table.name, key);
        const std::optional<std::string> owner = table.owned ? std::optional<std::string>(userId) : std::nullopt;
        if (!existing) {
          _store->insertRow(table.name, owner, row);
          written.push_back(row);
          continue;
        }
        if (table.owned && existing->userId != userId)
          throw Refusal{restFailure(403, "42501", "new row violates row-level security policy (USING expression) for table \"" + table.name + "\"")};
        if (!prefer.mergeDuplicates)
          throw Refusal{restFailure(409, "23505", "duplicate key value violates unique constraint \"" + table.name + "_pkey\"")};
        Json merged = existing->body;
        for (const auto& [column, value] : row.items()) merged[column] = value;
        _store->updateRow(existing->seq, owner, merged);
        written.push_back(merged);
      }
    });
  } catch (const Refusal& refusal) {
    return refusal.response;
  }
  if (_rowsChanged && !written.empty()) _rowsChanged(table.name, userId, written);
  if (!prefer.representation) return LoopbackResponse{201, {}, ""};
  RowLookup lookup = [&](const std::string& relatedTable, const Json& id) -> Json {
    for (const auto& row : _store->visibleRows(relatedTable, userId))
      if (row.body.value("id", Json()) == id) return row.body;
    return nullptr;
  };
  Json out = Json::array();
  for (const auto& row : written) out.push_back(shapeRow(row, select, lookup));
  return jsonAnswer(201, out);
}

LoopbackResponse DevRest::_delete(const TableInfo& table, const LoopbackRequest& request, const std::string& userId) {
  std::vector<Filter> filters;
  try {
    filters = readFilters<Filter>(request);
  } catch (const std::invalid_argument& e) {
    return restFailure(400, "PGRST100", std::string("failed to parse query: ") + e.what());
  }
  if (filters.empty()) return restFailure(400, "21000", "DELETE requires a WHERE clause");
  std::vector<Json> removed;
  _store->db().transaction([&] {
    for (const auto& row : _store->visibleRows(table.name, userId)) {
      // Shared rows are visible but not the caller's to delete.
      if (row.userId != userId || !_matches(row.body, filters)) continue;
      _store->deleteRow(row.seq);
      removed.push_back(row.body);
    }
  });
  if (_rowsChanged && !removed.empty()) _rowsChanged(table.name, userId, removed);
  if (!readPrefer(request).representation) return LoopbackResponse{204, {}, ""};
  return jsonAnswer(200, Json(removed));
}

}  // namespace tovra::devbackend
