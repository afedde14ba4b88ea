#include "app/store/migration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "app/store/records_migrations.h"

namespace tovra {
namespace {

using sqlite::Connection;

// The structure of one table as SQLite reports it.
struct TableShape {
  std::vector<std::string> columns;                // "name TYPE", in table order
  std::set<std::string> uniqueColumns;             // columns declared UNIQUE in the table itself
  std::map<std::string, std::string> references;   // column -> "Table(column)"
  std::map<std::string, std::string> indexes;      // created indexes: name -> "UNIQUE (cols)" or "(cols)"
  bool autoincrement = false;
};

TableShape shapeOf(Connection& c, const std::string& table) {
  TableShape shape;
  for (const auto& row : c.query("SELECT name, type, pk FROM pragma_table_info(?)", {table})) {
    std::string column = *row.getText("name") + " " + *row.getText("type");
    if (*row.getInt("pk")) column += " PRIMARY KEY";
    shape.columns.push_back(column);
  }
  for (const auto& index : c.query("SELECT name, \"unique\" AS u, origin FROM pragma_index_list(?)", {table})) {
    std::string columns;
    for (const auto& col : c.query("SELECT name FROM pragma_index_info(?) ORDER BY seqno", {*index.getText("name")}))
      columns += (columns.empty() ? "" : ", ") + *col.getText("name");
    if (*index.getText("origin") == "u")
      shape.uniqueColumns.insert(columns);
    else
      shape.indexes[*index.getText("name")] = std::string(*index.getInt("u") ? "UNIQUE " : "") + "(" + columns + ")";
  }
  for (const auto& fk : c.query("SELECT \"from\" AS f, \"table\" AS t, \"to\" AS k FROM pragma_foreign_key_list(?)", {table}))
    shape.references[*fk.getText("f")] = *fk.getText("t") + "(" + *fk.getText("k") + ")";
  auto sql = c.queryOne("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {table});
  shape.autoincrement = sql && sql->getText("sql")->find("AUTOINCREMENT") != std::string::npos;
  return shape;
}

std::vector<std::string> tablesOf(Connection& c) {
  std::vector<std::string> names;
  for (const auto& row : c.query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                 "ORDER BY name"))
    names.push_back(*row.getText("name"));
  return names;
}

// Every table's shape as text, for comparing two databases.
std::string schemaDump(Connection& c) {
  std::ostringstream out;
  for (const auto& table : tablesOf(c)) {
    TableShape s = shapeOf(c, table);
    out << table << ":";
    for (const auto& col : s.columns) out << " [" << col << "]";
    for (const auto& u : s.uniqueColumns) out << " unique(" << u << ")";
    for (const auto& [from, to] : s.references) out << " " << from << "->" << to;
    for (const auto& [name, def] : s.indexes) out << " " << name << def;
    out << (s.autoincrement ? " AUTOINCREMENT" : "") << "\n";
  }
  return out.str();
}

std::vector<std::int64_t> recordedVersions(Connection& c) {
  std::vector<std::int64_t> versions;
  for (const auto& row : c.query("SELECT version FROM MigrationVersions ORDER BY version"))
    versions.push_back(*row.getInt("version"));
  return versions;
}

std::vector<Migration> migrationsUpTo(std::int64_t last) {
  std::vector<Migration> subset;
  for (const auto& m : recordsMigrations())
    if (m.version <= last) subset.push_back(m);
  return subset;
}

std::vector<std::int64_t> allVersionsAscending() {
  std::vector<std::int64_t> versions;
  for (const auto& m : recordsMigrations()) versions.push_back(m.version);
  std::sort(versions.begin(), versions.end());
  return versions;
}

TEST(RecordsMigrations, EndStateSchemaIsTheDocumentedOne) {
  auto c = Connection::open(":memory:");
  auto applied = applyMigrations(c, recordsMigrations());
  ASSERT_EQ(applied.size(), 40u);
  EXPECT_EQ(applied, allVersionsAscending());
  EXPECT_EQ(applied.front(), 20260621111611);
  EXPECT_EQ(applied.back(), 20261215060000);
  EXPECT_EQ(recordedVersions(c), applied);

  const std::string key = "_cask_id INTEGER PRIMARY KEY";
  // AppSession's id comes after duration_seconds: 20260621173442 drops it and adds it again at the end.
  const std::map<std::string, TableShape> expected = {
      {"AppSession",
       {.columns = {key, "user_id VARCHAR", "app_name VARCHAR", "window_title VARCHAR", "category_Category_cask_id INTEGER",
                    "start_time DATETIME", "end_time DATETIME", "duration_seconds INTEGER", "id VARCHAR",
                    "project_Project_cask_id INTEGER"},
        .uniqueColumns = {"id"},
        .references = {{"project_Project_cask_id", "Project(_cask_id)"}},
        .indexes = {{"index_AppSession_on_id", "UNIQUE (id)"},
                    {"index_AppSession_on_user_id_start_time", "(user_id, start_time)"},
                    {"index_AppSession_on_user_id_end_time", "(user_id, end_time)"},
                    {"index_AppSession_on_start_time", "(start_time)"}}}},
      {"CategorizationRequest",
       {.columns = {key, "id VARCHAR", "app_name VARCHAR", "url_domain VARCHAR", "window_title VARCHAR",
                    "created_at DATETIME"},
        .uniqueColumns = {"id"}}},
      {"Category",
       {.columns = {key, "id INTEGER", "user_id VARCHAR", "display_name VARCHAR", "color_hex VARCHAR",
                    "is_focus_category BOOLEAN", "is_work_category BOOLEAN", "enable_idle_detection BOOLEAN",
                    "is_distraction_category BOOLEAN"},
        .uniqueColumns = {"id"},
        .indexes = {{"index_Category_on_user_id", "(user_id)"}}}},
      {"TrackingRule",
       {.columns = {key, "id VARCHAR", "user_id VARCHAR", "app_name VARCHAR", "url_domain VARCHAR",
                    "window_title_regex VARCHAR", "category_Category_cask_id INTEGER", "created_at DATETIME",
                    "updated_at DATETIME"}}},
      {"DailySummary",
       {.columns = {key, "id VARCHAR", "user_id VARCHAR", "date DATETIME", "efficiency_score DOUBLE",
                    "focus_seconds INTEGER", "switch_count INTEGER", "meeting_seconds INTEGER"},
        .uniqueColumns = {"id"}}},
      {"HourlyCategoryAggregate",
       {.columns = {key, "id VARCHAR", "user_id VARCHAR", "category_Category_cask_id INTEGER", "hour DATETIME",
                    "duration_seconds INTEGER", "switch_count INTEGER"},
        .uniqueColumns = {"id"},
        .references = {{"category_Category_cask_id", "Category(_cask_id)"}},
        .indexes = {{"index_HourlyCategoryAggregate_on_user_id_hour", "(user_id, hour)"},
                    {"index_HourlyCategoryAggregate_on_hour_user_id_category_Category_cask_id_duration_seconds_switch_count",
                     "(hour, user_id, category_Category_cask_id, duration_seconds, switch_count)"}}}},
      {"HourlyAppAggregate",
       {.columns = {key, "id VARCHAR", "user_id VARCHAR", "app_name VARCHAR", "url_domain VARCHAR",
                    "category_Category_cask_id INTEGER", "hour DATETIME", "duration_seconds INTEGER"},
        .uniqueColumns = {"id"},
        .references = {{"category_Category_cask_id", "Category(_cask_id)"}},
        .indexes = {{"index_HourlyAppAggregate_on_user_id_hour", "(user_id, hour)"}}}},
      {"HourlyProjectAggregate",
       {.columns = {key, "id VARCHAR", "user_id VARCHAR", "project_Project_cask_id INTEGER", "hour DATETIME",
                    "duration_seconds INTEGER"},
        .uniqueColumns = {"id"},
        .references = {{"project_Project_cask_id", "Project(_cask_id)"}},
        .indexes = {{"index_HourlyProjectAggregate_on_user_id_hour", "(user_id, hour)"}}}},
      {"Task",
       {.columns = {key, "id VARCHAR", "user_id VARCHAR", "title VARCHAR", "notes VARCHAR", "status VARCHAR",
                    "scheduled_start DATETIME", "scheduled_end DATETIME", "estimated_duration_minutes INTEGER",
                    "category_Category_cask_id INTEGER", "completed_at DATETIME", "external_provider VARCHAR",
                    "external_event_id VARCHAR", "created_at DATETIME", "updated_at DATETIME",
                    "external_account_id VARCHAR", "external_synced_at DATETIME", "source_task_Task_cask_id INTEGER",
                    "source_task_id VARCHAR", "project_Project_cask_id INTEGER"},
        .references = {{"source_task_Task_cask_id", "Task(_cask_id)"}, {"project_Project_cask_id", "Project(_cask_id)"}},
        .indexes = {{"index_Task_on_scheduled_start", "(scheduled_start)"},
                    {"index_Task_on_scheduled_end", "(scheduled_end)"}}}},
      {"UserCategorySetting",
       {.columns = {key, "id VARCHAR", "user_id VARCHAR", "category_id INTEGER", "is_work_category BOOLEAN",
                    "is_focus_category BOOLEAN", "is_distraction_category BOOLEAN", "created_at DATETIME",
                    "updated_at DATETIME"},
        .uniqueColumns = {"id"},
        .indexes = {{"index_UserCategorySetting_on_user_id", "(user_id)"}}}},
      {"FeedbackEntry",
       {.columns = {key, "id VARCHAR", "user_id VARCHAR", "category VARCHAR", "message VARCHAR", "app_version VARCHAR",
                    "platform VARCHAR", "environment VARCHAR", "created_at DATETIME"},
        .uniqueColumns = {"id"},
        .indexes = {{"index_FeedbackEntry_on_user_id", "(user_id)"}}}},
      {"Project",
       {.columns = {key, "id VARCHAR", "user_id VARCHAR", "display_name VARCHAR", "color_hex VARCHAR",
                    "client_name VARCHAR", "is_billable BOOLEAN", "archived BOOLEAN", "created_at DATETIME",
                    "updated_at DATETIME"},
        .uniqueColumns = {"id"},
        .indexes = {{"index_Project_on_user_id", "(user_id)"}}}},
      {"ProjectAssignmentRule",
       {.columns = {key, "id VARCHAR", "user_id VARCHAR", "app_name VARCHAR", "url_domain VARCHAR",
                    "window_title_regex VARCHAR", "project_Project_cask_id INTEGER", "created_at DATETIME",
                    "updated_at DATETIME"},
        .uniqueColumns = {"id"},
        .references = {{"project_Project_cask_id", "Project(_cask_id)"}},
        .indexes = {{"index_ProjectAssignmentRule_on_user_id", "(user_id)"}}}},
  };

  std::vector<std::string> expectedTables = {"MigrationVersions"};
  for (const auto& [table, shape] : expected) expectedTables.push_back(table);
  std::sort(expectedTables.begin(), expectedTables.end());
  EXPECT_EQ(tablesOf(c), expectedTables);

  for (const auto& [table, want] : expected) {
    SCOPED_TRACE(table);
    TableShape got = shapeOf(c, table);
    EXPECT_EQ(got.columns, want.columns);
    EXPECT_EQ(got.uniqueColumns, want.uniqueColumns);
    EXPECT_EQ(got.references, want.references);
    EXPECT_EQ(got.indexes, want.indexes);
    EXPECT_FALSE(got.autoincrement) << "every record table was rebuilt at least once";
  }
}

TEST(RecordsMigrations, StartingPointsRunOnlyWhatIsMissing) {
  const std::int64_t kDayIndexes = 20261215020000;
  const std::int64_t kLast = 20261215060000;
  struct Case {
    const char* name;
    std::optional<std::int64_t> stoppedAt;  // none: empty database
    std::optional<std::int64_t> extraVersion;
    std::vector<std::int64_t> wantApplied;
  };
  const Case cases[] = {
      {"empty database", std::nullopt, std::nullopt, allVersionsAscending()},
      {"restored older backup", 20260916125253, std::nullopt, {20261019041048, kDayIndexes, kLast}},
      {"stopped before the aggregate switch count", 20260718183924, std::nullopt,
       {20260914104701, 20260916125253, 20261019041048, kDayIndexes, kLast}},
      {"made before the day indexes", 20261019041048, std::nullopt, {kDayIndexes, kLast}},
      {"made before the reports' index", kDayIndexes, std::nullopt, {kLast}},
      {"up to date", kLast, std::nullopt, {}},
      {"written by a newer version", kLast, 20991231235959, {}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    auto c = Connection::open(":memory:");
    if (tc.stoppedAt) applyMigrations(c, migrationsUpTo(*tc.stoppedAt));
    if (tc.extraVersion) c.execute("INSERT INTO MigrationVersions (version) VALUES (?)", {*tc.extraVersion});
    // The repeated index command would bring this back if anything ran.
    if (tc.wantApplied.empty()) c.exec("DROP INDEX index_AppSession_on_id");

    EXPECT_EQ(applyMigrations(c, recordsMigrations()), tc.wantApplied);
    auto fresh = Connection::open(":memory:");
    applyMigrations(fresh, recordsMigrations());
    if (tc.wantApplied.empty()) {
      EXPECT_FALSE(c.queryOne("SELECT 1 FROM sqlite_master WHERE name = 'index_AppSession_on_id'"));
    } else {
      EXPECT_EQ(schemaDump(c), schemaDump(fresh));
    }
    // A database from a newer version keeps working for what this version knows.
    EXPECT_EQ(c.execute("INSERT INTO Project (id, display_name, color_hex) VALUES (?, ?, ?)",
                        {std::string("p1"), std::string("Client work"), std::string("#ff0000")}),
              1);
  }
}

TEST(RecordsMigrations, StoredOrderDoesNotMatter) {
  auto forward = Connection::open(":memory:");
  applyMigrations(forward, recordsMigrations());
  auto reversed = recordsMigrations();
  std::sort(reversed.begin(), reversed.end(), [](auto& a, auto& b) { return a.version > b.version; });
  auto backward = Connection::open(":memory:");
  EXPECT_EQ(applyMigrations(backward, reversed), allVersionsAscending());
  EXPECT_EQ(schemaDump(backward), schemaDump(forward));
}

TEST(RecordsMigrations, RowsSurviveRebuildsAndLaterReferencesStillWork) {
  auto c = Connection::open(":memory:");
  applyMigrations(c, migrationsUpTo(20260715095301));  // Task still has status_enum
  c.execute("INSERT INTO Task (id, title, status, status_enum) VALUES (?, ?, ?, ?)",
            {std::string("t1"), std::string("Write report"), std::string("backlog"), std::int64_t{0}});
  c.execute("INSERT INTO Category (id, display_name, color_hex) VALUES (?, ?, ?)",
            {std::int64_t{4}, std::string("Coding"), std::string("#10ac84")});
  c.execute("INSERT INTO HourlyCategoryAggregate (id, category_Category_cask_id, hour, duration_seconds) "
            "VALUES (?, ?, ?, ?)",
            {std::string("h1"), std::int64_t{1}, std::string("2026-03-01T08:15:00.000Z"), std::int64_t{600}});

  applyMigrations(c, recordsMigrations());

  auto task = c.queryOne("SELECT * FROM Task WHERE id = 't1'");
  ASSERT_TRUE(task);
  EXPECT_EQ(task->getText("title"), "Write report");
  EXPECT_FALSE(task->has("status_enum"));
  auto aggregate = c.queryOne("SELECT * FROM HourlyCategoryAggregate WHERE id = 'h1'");
  ASSERT_TRUE(aggregate);
  EXPECT_TRUE(aggregate->isNull("switch_count"));  // written before the column existed

  // The Project table was rebuilt after AppSession's reference to it was added: the reference must
  // still name Project (not the temporary table), and foreign keys must be enforced again.
  c.execute("INSERT INTO Project (id, display_name, color_hex) VALUES ('p1', 'Client', '#ff0000')");
  std::int64_t project = c.lastInsertRowid();
  EXPECT_EQ(c.execute("INSERT INTO AppSession (id, app_name, start_time, project_Project_cask_id) VALUES (?, ?, ?, ?)",
                      {std::string("s1"), std::string("Code"), std::string("2026-03-01T09:00:00.000"), project}),
            1);
  try {
    c.execute("INSERT INTO AppSession (id, app_name, start_time, project_Project_cask_id) VALUES (?, ?, ?, ?)",
              {std::string("s2"), std::string("Code"), std::string("2026-03-01T09:00:00.000"), std::int64_t{999}});
    FAIL() << "foreign keys are not enforced after migrating";
  } catch (const sqlite::Error& e) {
    EXPECT_EQ(e.extendedCode(), SQLITE_CONSTRAINT_FOREIGNKEY);
  }
  EXPECT_EQ(c.queryOne("PRAGMA legacy_alter_table")->at(0), sqlite::Value(std::int64_t{0}));
}

TEST(Migrations, AFailedMigrationLeavesThePreviousVersionAndRunsAgainInFull) {
  auto c = Connection::open(":memory:");
  const Migration first{1, {CreateTableCommand{"Note"}, AddColumnCommand{"Note", "text", ColumnType::varchar}}};
  const Migration broken{2,
                         {AddColumnCommand{"Note", "pinned", ColumnType::boolean},
                          AddColumnCommand{"Note", "owner", ColumnType::varchar, /*unique=*/true},
                          AddColumnCommand{"Missing", "x", ColumnType::integer}}};
  EXPECT_THROW(applyMigrations(c, {first, broken}), sqlite::Error);
  EXPECT_EQ(recordedVersions(c), (std::vector<std::int64_t>{1}));
  // Neither the plain add nor the rebuild of the failed migration stayed.
  EXPECT_EQ(shapeOf(c, "Note").columns, (std::vector<std::string>{"_cask_id INTEGER PRIMARY KEY", "text VARCHAR"}));
  EXPECT_TRUE(shapeOf(c, "Note").autoincrement);
  EXPECT_EQ(c.queryOne("PRAGMA foreign_keys")->at(0), sqlite::Value(std::int64_t{1}));

  const Migration fixed{2,
                        {AddColumnCommand{"Note", "pinned", ColumnType::boolean},
                         AddColumnCommand{"Note", "owner", ColumnType::varchar, /*unique=*/true}}};
  EXPECT_EQ(applyMigrations(c, {first, fixed}), (std::vector<std::int64_t>{2}));
  EXPECT_EQ(shapeOf(c, "Note").columns,
            (std::vector<std::string>{"_cask_id INTEGER PRIMARY KEY", "text VARCHAR", "pinned BOOLEAN", "owner VARCHAR"}));
  EXPECT_EQ(shapeOf(c, "Note").uniqueColumns, (std::set<std::string>{"owner"}));
}

TEST(Migrations, CommandStatements) {
  struct Case {
    MigrationCommand command;
    const char* sql;
  };
  const Case cases[] = {
      {CreateTableCommand{"Task"}, "CREATE TABLE IF NOT EXISTS `Task` (`_cask_id` INTEGER PRIMARY KEY AUTOINCREMENT)"},
      {AddColumnCommand{"Task", "title", ColumnType::varchar}, "ALTER TABLE `Task` ADD `title` VARCHAR NULL"},
      {AddColumnCommand{"DailySummary", "efficiency_score", ColumnType::real},
       "ALTER TABLE `DailySummary` ADD `efficiency_score` DOUBLE NULL"},
      {AddAssociationColumnCommand{"Task", "Project", "project_Project_cask_id"},
       "ALTER TABLE `Task` ADD COLUMN `project_Project_cask_id` INTEGER REFERENCES `Project`(`_cask_id`)"},
      {CreateIndexCommand{"Task", {"user_id"}}, "CREATE INDEX IF NOT EXISTS index_Task_on_user_id on `Task`(`user_id`)"},
      {CreateIndexCommand{"AppSession", {"id"}, true},
       "CREATE UNIQUE INDEX IF NOT EXISTS index_AppSession_on_id on `AppSession`(`id`)"},
      {DropIndexCommand{"index_Task_on_user_id"}, "DROP INDEX IF EXISTS `index_Task_on_user_id`"},
      {DropTableCommand{"Task"}, "DROP TABLE IF EXISTS `Task`"},
  };
  for (const auto& tc : cases) EXPECT_EQ(commandStatement(tc.command), tc.sql);
  EXPECT_THROW(commandStatement(DropColumnCommand{"Task", "status_enum"}), std::invalid_argument);
}

TEST(Migrations, RebuildQuotesColumnNamesReadFromTheFile) {
  // A restored backup is outside input: its column names must not become SQL.
  auto c = Connection::open(":memory:");
  c.exec("CREATE TABLE T (`_cask_id` INTEGER PRIMARY KEY, `we``ird` VARCHAR, `gone` INTEGER)");
  c.execute("INSERT INTO T (`we``ird`, gone) VALUES ('kept', 1)");
  c.transaction([&] { rebuildTable(c, "T", "gone", std::nullopt); });
  auto row = c.queryOne("SELECT * FROM T");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->getText("we`ird"), "kept");
  EXPECT_FALSE(row->has("gone"));
}

}  // namespace
}  // namespace tovra
