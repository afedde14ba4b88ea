// The development backend's storage: one SQLite file with the accounts, the tokens (as digests only)
// and the rows of every REST table, each row kept as a JSON object next to the user it belongs to.
//
// Synchronous on purpose: the server is small and answers one request at a time on the main loop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/sqlite/sqlite.h"

namespace tovra::devbackend {

using Json = nlohmann::ordered_json;

// How the server treats a table.
struct TableInfo {
  enum class Id { uuid, integer, none };
  std::string name;
  bool owned = true;  // rows carry the user_id of their owner (null = shared, readable by everyone)
  Id id = Id::uuid;
};

// The REST tables the app uses, or nullptr for any other name.
const TableInfo* findTable(const std::string& name);

struct StoredRow {
  std::int64_t seq = 0;
  std::optional<std::string> userId;
  Json body;
};

class DevStore {
 public:
  // ":memory:" for a private database. Creates the schema and the shared categories on first use.
  explicit DevStore(const std::string& path);

  sqlite::Connection& db() { return _db; }

  // Rows of `table` in insertion order: those of `userId` and the shared ones; without a user only the
  // shared ones.
  std::vector<StoredRow> visibleRows(const std::string& table, const std::optional<std::string>& userId);
  std::vector<StoredRow> allRows(const std::string& table);
  // The first row of `table` whose columns equal the given values (JSON equality), whoever owns it.
  std::optional<StoredRow> findRow(const std::string& table, const std::vector<std::pair<std::string, Json>>& columns);
  std::int64_t insertRow(const std::string& table, const std::optional<std::string>& userId, const Json& body);
  void updateRow(std::int64_t seq, const std::optional<std::string>& userId, const Json& body);
  void deleteRow(std::int64_t seq);
  // The next integer id of a table with backend-assigned integer ids.
  std::int64_t nextIntegerId(const std::string& table);

 private:
  void _createSchema();
  void _seedSharedCategories();
  sqlite::Connection _db;
};

}  // namespace tovra::devbackend
