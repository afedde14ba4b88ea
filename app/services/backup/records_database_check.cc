#include "app/services/backup/records_database_check.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <variant>
#include <vector>

#include "app/core/sqlite/sqlite.h"
#include "app/store/migration.h"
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

std::int64_t latestMigrationVersion() {
  std::int64_t latest = 0;
  for (const Migration& migration : recordsMigrations()) latest = std::max(latest, migration.version);
  return latest;
}

using Fault = RecordsDatabaseFault;

Fault unusable(std::string reason) { return {Fault::Kind::notRecordsDatabase, std::move(reason)}; }

std::optional<Fault> shapeFault(sqlite::Connection& connection) {
  const auto integrity = connection.query("PRAGMA integrity_check");
  const std::string verdict = integrity.empty() ? "" : sqlite::asText(integrity.front().at(0)).value_or("");
  if (verdict != "ok") return unusable("it fails the integrity check (" + verdict + ")");

  if (!connection.queryOne("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'MigrationVersions'"))
    return unusable("it records no migration version");
  const auto last = connection.queryOne("SELECT MAX(version) AS last FROM MigrationVersions");
  const std::optional<std::int64_t> version = last ? last->getInt("last") : std::nullopt;
  if (!version) return unusable("it records no migration version");
  if (*version > latestMigrationVersion())
    return Fault{Fault::Kind::newerVersion,
                 "its migration version " + std::to_string(*version) + " is newer than this version of Tovra"};
  const std::optional<std::set<std::string>> expected = tablesAt(*version);
  if (!expected) return unusable("its migration version " + std::to_string(*version) + " is unknown to this version of Tovra");

  std::set<std::string> present;
  for (const auto& row : connection.query("SELECT name FROM sqlite_master WHERE type = 'table'"))
    present.insert(row.getText("name").value_or(""));
  for (const std::string& table : *expected)
    if (!present.contains(table)) return unusable("it lacks the table " + table);
  return std::nullopt;
}

using Columns = std::map<std::string, std::set<std::string>>;

Columns columnsOf(sqlite::Connection& connection) {
  Columns columns;
  for (const auto& table : connection.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")) {
    const std::string name = table.getText("name").value_or("");
    std::set<std::string>& names = columns[name];
    for (const auto& column : connection.query("SELECT name FROM pragma_table_info(?)", {name}))
      names.insert(column.getText("name").value_or(""));
  }
  return columns;
}

// Every table and column of this version's schema, as the migrations build it from nothing.
const Columns& schemaColumns() {
  static const Columns columns = [] {
    sqlite::Connection connection = sqlite::Connection::open(":memory:");
    applyMigrations(connection, recordsMigrations());
    return columnsOf(connection);
  }();
  return columns;
}

std::optional<std::string> missingColumn(sqlite::Connection& connection) {
  const Columns present = columnsOf(connection);
  for (const auto& [table, columns] : schemaColumns()) {
    auto found = present.find(table);
    if (found == present.end()) return "after its migrations it lacks the table " + table;
    for (const std::string& column : columns)
      if (!found->second.contains(column)) return "its table " + table + " lacks the column " + column;
  }
  return std::nullopt;
}

constexpr char kScratchPrefix[] = "tovra_restore_scratch-";
constexpr const char* kSideSuffixes[] = {"-wal", "-shm", "-journal"};

// The scratch copies of the checks running in this process (checks run on worker threads).
struct LiveScratchCopies {
  std::mutex mutex;
  std::set<std::filesystem::path> paths;
};

LiveScratchCopies& liveScratchCopies() {
  static LiveScratchCopies* live = new LiveScratchCopies();  // never destroyed: workers may outlive statics
  return *live;
}

void removeWithSideFiles(const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  for (const char* suffix : kSideSuffixes) std::filesystem::remove(file.string() + suffix, ignored);
}

// A private copy next to `file` (mode 0600); removed with its side files whatever happens.
class ScratchCopy {
 public:
  explicit ScratchCopy(const std::filesystem::path& file) : _file(file.parent_path()) {
    std::filesystem::copy_file(file, _file.path(), std::filesystem::copy_options::overwrite_existing);
  }
  const std::filesystem::path& path() const { return _file.path(); }

 private:
  ScratchFile _file;
};

// Brings a copy to this version, as the start would bring the file itself, and looks for every column
// this version reads: a file that fails either would leave the app on its error screen or without
// history.
std::optional<std::string> migratedFault(const std::filesystem::path& file) {
  ScratchCopy scratch(file);
  sqlite::Connection connection = sqlite::Connection::open(scratch.path());
  try {
    applyMigrations(connection, recordsMigrations());
  } catch (const std::exception& e) {
    return std::string("it cannot be brought up to this version of Tovra (") + e.what() + ")";
  }
  return missingColumn(connection);
}

}  // namespace

std::optional<RecordsDatabaseFault> recordsDatabaseFault(const std::filesystem::path& file) {
  if (!hasSqliteHeader(file)) return unusable("it is not an SQLite database");
  try {
    {
      sqlite::Connection connection = sqlite::Connection::open(file, sqlite::OpenMode::readOnly);
      if (std::optional<Fault> fault = shapeFault(connection)) return fault;
    }
    if (std::optional<std::string> fault = migratedFault(file)) return unusable(*fault);
    return std::nullopt;
  } catch (const sqlite::Error& e) {
    return unusable(std::string("it cannot be read (") + e.what() + ")");
  }
}

ScratchFile::ScratchFile(const std::filesystem::path& directory) {
  std::string name = (directory / (std::string(kScratchPrefix) + "XXXXXX.sqlite")).string();
  const int fd = ::mkstemps(name.data(), static_cast<int>(std::strlen(".sqlite")));
  if (fd < 0) throw std::filesystem::filesystem_error("Cannot make a scratch file", directory, std::error_code(errno, std::generic_category()));
  ::close(fd);
  _path = name;
  std::lock_guard lock(liveScratchCopies().mutex);
  liveScratchCopies().paths.insert(_path);
}

ScratchFile::~ScratchFile() {
  if (_path.empty()) return;
  removeWithSideFiles(_path);
  std::lock_guard lock(liveScratchCopies().mutex);
  liveScratchCopies().paths.erase(_path);
}

void ScratchFile::moveTo(const std::filesystem::path& to) {
  // Under the lock: once renamed, the name is free for another scratch file to take and register.
  std::lock_guard lock(liveScratchCopies().mutex);
  std::filesystem::rename(_path, to);
  liveScratchCopies().paths.erase(_path);
  _path.clear();
}

RecordsOwnership recordsOwnership(const std::filesystem::path& file, const std::optional<std::string>& userId) {
  sqlite::Connection connection = sqlite::Connection::open(file, sqlite::OpenMode::readOnly);
  const Columns present = columnsOf(connection);
  bool owned = false;
  // This version's tables only: their names are ours, and a table the app never reads shows no one.
  for (const auto& [table, columns] : schemaColumns()) {
    auto found = present.find(table);
    if (!columns.contains("user_id") || found == present.end() || !found->second.contains("user_id")) continue;
    if (userId && connection.queryOne("SELECT 1 FROM \"" + table + "\" WHERE user_id = ? LIMIT 1", {*userId}))
      return RecordsOwnership::includesUser;
    if (!owned)
      owned = connection.queryOne("SELECT 1 FROM \"" + table + "\" WHERE user_id IS NOT NULL AND user_id <> '' LIMIT 1")
                  .has_value();
  }
  return owned ? RecordsOwnership::othersOnly : RecordsOwnership::none;
}

int removeLeftoverScratchCopies(const std::filesystem::path& directory) {
  // The copies by their main file's name; a side file alone also counts (its main file went first).
  std::set<std::filesystem::path> copies;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
    std::string name = entry.path().filename().string();
    if (!name.starts_with(kScratchPrefix)) continue;
    for (const char* suffix : kSideSuffixes)
      if (name.ends_with(suffix)) name.resize(name.size() - std::strlen(suffix));
    if (name.ends_with(".sqlite")) copies.insert(directory / name);
  }
  std::lock_guard lock(liveScratchCopies().mutex);
  int removed = 0;
  for (const std::filesystem::path& copy : copies) {
    if (liveScratchCopies().paths.contains(copy)) continue;
    removeWithSideFiles(copy);
    ++removed;
  }
  return removed;
}

}  // namespace tovra
