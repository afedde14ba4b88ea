// Schema migrations: a version number and an ordered list of schema commands.
//
// applyMigrations runs every migration newer than the greatest version recorded in `MigrationVersions`,
// in ascending version order (the order of the list does not matter). Each migration runs in one
// transaction together with the row that records its version, so a failure or a crash part-way leaves
// the database at the previous version and the next start runs the migration again from its first
// command. A database that records a version newer than every known one runs nothing.
//
// Table and column names come only from the code's own migration list, and are quoted; the table
// rebuild also re-declares columns read from the file itself, so those names are quoted as well.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/core/sqlite/sqlite.h"

namespace tovra {

enum class ColumnType { varchar, integer, datetime, boolean, real };

// VARCHAR, INTEGER, DATETIME, BOOLEAN, DOUBLE.
std::string_view columnTypeSql(ColumnType type);

struct CreateTableCommand {
  std::string table;
};
// With `unique`, the table is rebuilt after the add with the new column declared UNIQUE.
struct AddColumnCommand {
  std::string table;
  std::string column;
  ColumnType type;
  bool unique = false;
};
// An INTEGER column referencing `_cask_id` of another table.
struct AddAssociationColumnCommand {
  std::string table;
  std::string referencedTable;
  std::string column;
};
struct CreateIndexCommand {
  std::string table;
  std::vector<std::string> columns;
  bool unique = false;
};
struct DropIndexCommand {
  std::string name;
};
// A table rebuild without the column.
struct DropColumnCommand {
  std::string table;
  std::string column;
};
struct DropTableCommand {
  std::string table;
};

using MigrationCommand = std::variant<CreateTableCommand, AddColumnCommand, AddAssociationColumnCommand,
                                      CreateIndexCommand, DropIndexCommand, DropColumnCommand, DropTableCommand>;

struct Migration {
  std::int64_t version;
  std::vector<MigrationCommand> commands;
};

// "index_<table>_on_<column>[_<column>...]".
std::string indexName(std::string_view table, const std::vector<std::string>& columns);

// The one statement a command executes; for an add with the unique flag, the ALTER that precedes the
// rebuild. Throws std::invalid_argument for a drop column, which is a rebuild only.
std::string commandStatement(const MigrationCommand& command);

// The table rebuild: renames `table` to temp_<table>, creates it again from its current columns (leaving
// out `dropColumn`, declaring `uniqueColumn` UNIQUE), copies the rows and drops the old table. Must run
// inside a transaction with foreign-key enforcement off and legacy table renaming on, as
// applyMigrations arranges; otherwise the renames would rewrite other tables' REFERENCES clauses.
void rebuildTable(sqlite::Connection& connection, std::string_view table, std::optional<std::string_view> dropColumn,
                  std::optional<std::string_view> uniqueColumn);

// The greatest recorded version, or -1 when none is recorded. Creates `MigrationVersions` when missing.
std::int64_t lastAppliedMigrationVersion(sqlite::Connection& connection);

// Applies the migrations newer than the last recorded version, ascending; returns the versions applied.
// A failing command throws; the migrations applied before it stay recorded.
std::vector<std::int64_t> applyMigrations(sqlite::Connection& connection, const std::vector<Migration>& migrations);

}  // namespace tovra
