#include "app/store/migration.h"

#include <algorithm>
#include <stdexcept>

namespace tovra {
namespace {

std::string quotedName(std::string_view name) {
  std::string out = "`";
  for (char c : name) {
    if (c == '`') out += '`';
    out += c;
  }
  out += '`';
  return out;
}

void executeCommand(sqlite::Connection& c, const MigrationCommand& command) {
  if (auto* drop = std::get_if<DropColumnCommand>(&command)) {
    rebuildTable(c, drop->table, drop->column, std::nullopt);
    return;
  }
  c.execute(commandStatement(command));
  if (auto* add = std::get_if<AddColumnCommand>(&command); add && add->unique)
    rebuildTable(c, add->table, std::nullopt, add->column);
}

// Foreign keys off and legacy renaming on for as long as `fn` runs, restored afterwards in every case.
// (PRAGMA foreign_keys does nothing inside a transaction, so it is set before the transaction opens.)
template <class F>
void withRebuildPragmas(sqlite::Connection& c, F&& fn) {
  c.exec("PRAGMA foreign_keys = OFF");
  c.exec("PRAGMA legacy_alter_table = ON");
  try {
    fn();
  } catch (...) {
    try {
      c.exec("PRAGMA legacy_alter_table = OFF");
      c.exec("PRAGMA foreign_keys = ON");
    } catch (...) {
      // The migration's own failure is the one to report.
    }
    throw;
  }
  c.exec("PRAGMA legacy_alter_table = OFF");
  c.exec("PRAGMA foreign_keys = ON");
}

}  // namespace

std::string_view columnTypeSql(ColumnType type) {
  switch (type) {
    case ColumnType::varchar: return "VARCHAR";
    case ColumnType::integer: return "INTEGER";
    case ColumnType::datetime: return "DATETIME";
    case ColumnType::boolean: return "BOOLEAN";
    case ColumnType::real: return "DOUBLE";
  }
  return "VARCHAR";
}

std::string indexName(std::string_view table, const std::vector<std::string>& columns) {
  std::string name = "index_" + std::string(table) + "_on";
  for (const auto& column : columns) name += "_" + column;
  return name;
}

std::string commandStatement(const MigrationCommand& command) {
  return std::visit(
      [](const auto& cmd) -> std::string {
        using C = std::decay_t<decltype(cmd)>;
        if constexpr (std::is_same_v<C, CreateTableCommand>) {
          return "CREATE TABLE IF NOT EXISTS " + quotedName(cmd.table) + " (`_cask_id` INTEGER PRIMARY KEY AUTOINCREMENT)";
        } else if constexpr (std::is_same_v<C, AddColumnCommand>) {
          return "ALTER TABLE " + quotedName(cmd.table) + " ADD " + quotedName(cmd.column) + " " +
                 std::string(columnTypeSql(cmd.type)) + " NULL";
        } else if constexpr (std::is_same_v<C, AddAssociationColumnCommand>) {
          return "ALTER TABLE " + quotedName(cmd.table) + " ADD COLUMN " + quotedName(cmd.column) + " INTEGER REFERENCES " +
                 quotedName(cmd.referencedTable) + "(`_cask_id`)";
        } else if constexpr (std::is_same_v<C, CreateIndexCommand>) {
          std::string columns;
          for (const auto& column : cmd.columns) columns += (columns.empty() ? "" : ", ") + quotedName(column);
          return std::string("CREATE ") + (cmd.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " +
                 indexName(cmd.table, cmd.columns) + " on " + quotedName(cmd.table) + "(" + columns + ")";
        } else if constexpr (std::is_same_v<C, DropIndexCommand>) {
          return "DROP INDEX IF EXISTS " + quotedName(cmd.name);
        } else if constexpr (std::is_same_v<C, DropTableCommand>) {
          return "DROP TABLE IF EXISTS " + quotedName(cmd.table);
        } else {
          throw std::invalid_argument("a dropped column is a table rebuild, not one statement");
        }
      },
      command);
}

void rebuildTable(sqlite::Connection& c, std::string_view table, std::optional<std::string_view> dropColumn,
                  std::optional<std::string_view> uniqueColumn) {
  const std::string name(table);
  const std::string temp = "temp_" + name;
  auto columns = c.query("SELECT name, type, \"notnull\" AS not_null, dflt_value, pk FROM pragma_table_info(?)", {name});
  if (columns.empty()) throw sqlite::Error(SQLITE_ERROR, "rebuild failed: no such table: " + name);

  std::string declarations;
  std::string oldNames;
  std::string newNames;
  for (const auto& column : columns) {
    const std::string columnName = column.getText("name").value_or("");
    oldNames += (oldNames.empty() ? "" : ", ") + quotedName(columnName);
    if (dropColumn && columnName == *dropColumn) continue;
    std::string declaration = quotedName(columnName);
    if (auto type = column.getText("type"); type && !type->empty()) declaration += " " + *type;
    if (column.getInt("not_null").value_or(0) != 0) declaration += " NOT NULL";
    if (auto fallback = column.getText("dflt_value")) declaration += " DEFAULT " + *fallback;
    if (column.getInt("pk").value_or(0) != 0) declaration += " PRIMARY KEY";
    if (uniqueColumn && columnName == *uniqueColumn) declaration += " UNIQUE";
    declarations += (declarations.empty() ? "" : ", ") + declaration;
    newNames += (newNames.empty() ? "" : ", ") + quotedName(columnName);
  }
  const std::string& selected = dropColumn ? newNames : oldNames;

  c.execute("ALTER TABLE " + quotedName(name) + " RENAME TO " + quotedName(temp));
  c.execute("CREATE TABLE " + quotedName(name) + " (" + declarations + ")");
  c.execute("INSERT INTO " + quotedName(name) + "(" + newNames + ") SELECT " + selected + " FROM " + quotedName(temp));
  c.execute("DROP TABLE " + quotedName(temp));
}

std::int64_t lastAppliedMigrationVersion(sqlite::Connection& c) {
  c.execute("CREATE TABLE IF NOT EXISTS `MigrationVersions` (version INTEGER PRIMARY KEY)");
  auto row = c.queryOne("SELECT MAX(version) AS last FROM `MigrationVersions`");
  if (!row || row->isNull("last")) return -1;
  return row->getInt("last").value_or(-1);
}

std::vector<std::int64_t> applyMigrations(sqlite::Connection& c, const std::vector<Migration>& migrations) {
  const std::int64_t last = lastAppliedMigrationVersion(c);
  std::vector<const Migration*> selected;
  for (const auto& migration : migrations)
    if (migration.version > last) selected.push_back(&migration);
  std::sort(selected.begin(), selected.end(), [](auto* a, auto* b) { return a->version < b->version; });

  std::vector<std::int64_t> applied;
  for (const Migration* migration : selected) {
    withRebuildPragmas(c, [&] {
      c.transaction([&] {
        for (const auto& command : migration->commands) executeCommand(c, command);
        c.execute("INSERT INTO `MigrationVersions` (version) VALUES (?)", {migration->version});
      });
    });
    applied.push_back(migration->version);
  }
  return applied;
}

}  // namespace tovra
