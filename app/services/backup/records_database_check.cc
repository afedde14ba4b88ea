#include "app/services/backup/records_database_check.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <variant>
#include <vector>

#include "app/core/sqlite/sqlite.h"
#include "app/store/records_migrations.h"

namespace tovra {
namespace {

constexpr char kSqliteHeader[16] = "SQLite format 3";  // with its closing NUL: 16 bytes

bool hasSqliteHeader(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char header[sizeof kSqliteHeader] = {};
  in.read(header, sizeof header);
  return in.gcount() == sizeof header && std::memcmp(header, kSqliteHeader, sizeof header) == 0;
}

// The tables the migrations up to `version` leave, or none when no migration has that version.
std::optional<std::set<std::string>> tablesAt(std::int64_t version) {
  std::vector<const Migration*> migrations;
  for (const Migration& migration : recordsMigrations()) migrations.push_back(&migration);
  std::sort(migrations.begin(), migrations.end(), [](auto* a, auto* b) { return a->version < b->version; });
  std::set<std::string> tables;
  for (const Migration* migration : migrations) {
    if (migration->version > version) break;
    for (const MigrationCommand& command : migration->commands) {
      if (const auto* create = std::get_if<CreateTableCommand>(&command)) tables.insert(create->table);
      if (const auto* drop = std::get_if<DropTableCommand>(&command)) tables.erase(drop->table);
    }
    if (migration->version == version) return tables;
  }
  return std::nullopt;
}

std::optional<std::string> shapeFault(sqlite::Connection& connection) {
  const auto integrity = connection.query("PRAGMA integrity_check");
  const std::string verdict = integrity.empty() ? "" : sqlite::asText(integrity.front().at(0)).value_or("");
  if (verdict != "ok") return "it fails the integrity check (" + verdict + ")";

  if (!connection.queryOne("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'MigrationVersions'"))
    return "it records no migration version";
  const auto last = connection.queryOne("SELECT MAX(version) AS last FROM MigrationVersions");
  const std::optional<std::int64_t> version = last ? last->getInt("last") : std::nullopt;
  if (!version) return "it records no migration version";
  const std::optional<std::set<std::string>> expected = tablesAt(*version);
  if (!expected) return "its migration version " + std::to_string(*version) + " is unknown to this version of Tovra";

  std::set<std::string> present;
  for (const auto& row : connection.query("SELECT name FROM sqlite_master WHERE type = 'table'"))
    present.insert(row.getText("name").value_or(""));
  for (const std::string& table : *expected)
    if (!present.contains(table)) return "it lacks the table " + table;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> recordsDatabaseFault(const std::filesystem::path& file) {
  if (!hasSqliteHeader(file)) return "it is not an SQLite database";
  try {
    sqlite::Connection connection = sqlite::Connection::open(file, sqlite::OpenMode::readOnly);
    return shapeFault(connection);
  } catch (const sqlite::Error& e) {
    return std::string("it cannot be read (") + e.what() + ")";
  }
}

}  // namespace tovra
