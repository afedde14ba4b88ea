#include "app/models/record_adapter.h"

#include <gtest/gtest.h>

#include "app/store/local_record_store.h"
#include "app/store/migration.h"
#include "app/store/records_migrations.h"
#include "tests/support/test_env.h"

namespace tovra::models {
namespace {

using Json = nlohmann::ordered_json;
using sqlite::Connection;

// A migrated in-memory records database and a store over it.
class RecordAdapterTest : public ::testing::Test {
 protected:
  RecordAdapterTest() : connection(Connection::open(":memory:")), store(connection) {
    applyMigrations(connection, recordsMigrations());
  }

  sqlite::Row localRow(const std::string& table, std::int64_t key) {
    return *connection.queryOne("SELECT * FROM `" + table + "` WHERE _cask_id = ?", {key});
  }

  testing::ScopedTimeZone berlin{"Europe/Berlin"};
  Connection connection;
  LocalRecordStore store;
};

std::shared_ptr<const Category> coding(std::optional<std::int64_t> caskId = std::nullopt) {
  return std::make_shared<const Category>(Category{.caskId = caskId,
                                                   .id = 4,
                                                   .userId = "u1",
                                                   .displayName = "Coding",
                                                   .colorHex = "#10ac84",
                                                   .isFocusCategory = true,
                                                   .isWorkCategory = true});
}

Json categoryRow(std::int64_t id) {
  return Json{{"id", id},
              {"user_id", nullptr},
              {"display_name", "Coding"},
              {"color_hex", "#10ac84"},
              {"is_focus_category", true},
              {"is_work_category", true},
              {"enable_idle_detection", false},
              {"is_distraction_category", false}};
}

std::vector<std::string> keysOf(const Json& row) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : row.items()) keys.push_back(key);
  return keys;
}

std::vector<std::string> columnsOf(const LocalRow& row) {
  std::vector<std::string> columns;
  for (const auto& [column, value] : row) columns.push_back(column);
  return columns;
}

TEST_F(RecordAdapterTest, EveryAdapterColumnExistsInTheMigratedSchemaWithItsKind) {
  ASSERT_EQ(recordAdapterDescriptions().size(), 13u);
  for (const AdapterDescription* adapter : recordAdapterDescriptions()) {
    SCOPED_TRACE(std::string(adapter->localTable));
    EXPECT_EQ(adapter->uniqueFields, (std::vector<std::string_view>{"id"}));
    std::map<std::string, std::string> declared;
    for (const auto& row : connection.query("SELECT name, type FROM pragma_table_info(?)",
                                            {std::string(adapter->localTable)}))
      declared[*row.getText("name")] = *row.getText("type");
    ASSERT_EQ(adapter->localFields.size(), declared.size()) << "every local column is a field";
    for (const auto& field : adapter->localFields) {
      ASSERT_TRUE(declared.count(std::string(field.column))) << field.column;
      const std::string& type = declared[std::string(field.column)];
      switch (field.kind) {
        case FieldKind::text: EXPECT_EQ(type, "VARCHAR") << field.column; break;
        case FieldKind::integer:
        case FieldKind::association: EXPECT_EQ(type, "INTEGER") << field.column; break;
        case FieldKind::real: EXPECT_EQ(type, "DOUBLE") << field.column; break;
        case FieldKind::boolean: EXPECT_EQ(type, "BOOLEAN") << field.column; break;
        case FieldKind::time: EXPECT_EQ(type, "DATETIME") << field.column; break;
      }
    }
  }
  EXPECT_EQ(adapterDescription(RecordType::AppSession).backendTable, "sessions");
  EXPECT_EQ(adapterDescription(RecordType::CategorizationRequest).backendTable, "categorization_requests");
  EXPECT_EQ(adapterDescription(RecordType::TrackingRule).localColumnOf("urlDomain"), "url_domain");
  EXPECT_EQ(adapterDescription(RecordType::TrackingRule).backendColumnOf("urlDomain"), "url_domain");
  EXPECT_EQ(adapterDescription(RecordType::AppSession).localColumnOf("categoryId"), std::nullopt);
  EXPECT_EQ(adapterDescription(RecordType::AppSession).backendColumnOf("category"), "category");
  for (const auto& field : adapterDescription(RecordType::Task).localFields)
    if (field.field == "sourceTask") {
      EXPECT_EQ(field.associated, RecordType::Task);
    }
}

TEST_F(RecordAdapterTest, TaskColumnsInFieldOrderOnBothSides) {
  Task task{.id = "t1", .title = "Plan", .status = "backlog"};
  EXPECT_EQ(columnsOf(TaskAdapter::toLocalRow(task, store)),
            (std::vector<std::string>{"id", "user_id", "title", "notes", "status", "scheduled_start", "scheduled_end",
                                      "estimated_duration_minutes", "category_Category_cask_id",
                                      "project_Project_cask_id", "source_task_Task_cask_id", "source_task_id",
                                      "completed_at", "external_provider", "external_event_id", "external_account_id",
                                      "external_synced_at", "created_at", "updated_at"}));
  EXPECT_EQ(keysOf(TaskAdapter::toBackendRow(task)),
            (std::vector<std::string>{"id", "user_id", "title", "notes", "status", "scheduled_start", "scheduled_end",
                                      "estimated_duration_minutes", "category_id", "project_id", "source_task_id",
                                      "completed_at", "external_provider", "external_event_id", "external_account_id",
                                      "external_synced_at", "created_at", "updated_at"}));
}

TEST_F(RecordAdapterTest, BackendRowsOfRecordsWithoutBooleansOrAssociationsEqualTheirLocalRows) {
  CategorizationRequest request{.id = "r1", .appName = "Figma", .createdAt = DateTime::local(2026, 3, 1, 9)};
  const auto local = CategorizationRequestAdapter::toLocalRow(request, store);
  const Json backend = CategorizationRequestAdapter::toBackendRow(request);
  EXPECT_EQ(keysOf(backend), columnsOf(local));
  EXPECT_EQ(backend.dump(),
            R"({"id":"r1","app_name":"Figma","url_domain":null,"window_title":null,"created_at":"2026-03-01T09:00:00.000"})");
  // No user on either side, so a filter on the user never matches it.
  EXPECT_EQ(adapterDescription(RecordType::CategorizationRequest).localColumnOf("userId"), std::nullopt);
  EXPECT_THROW(store.get<CategorizationRequest>({{"userId", std::string("u1")}}), std::invalid_argument);

  FeedbackEntry feedback{.id = "f1", .userId = "u1", .category = "bug", .message = "Crash on start"};
  EXPECT_EQ(FeedbackEntryAdapter::toBackendRow(feedback).dump(),
            R"({"id":"f1","user_id":"u1","category":"bug","message":"Crash on start","app_version":null,)"
            R"("platform":null,"environment":null,"created_at":null})");
}

TEST_F(RecordAdapterTest, TimesAreWrittenWithMillisecondsMicrosecondsOnlyWhenSetAndZOnlyForUtc) {
  struct Case {
    DateTime time;
    const char* written;
  };
  const Case cases[] = {
      {DateTime::local(2026, 3, 1, 14, 5, 9), "2026-03-01T14:05:09.000"},
      {DateTime::local(2026, 3, 1, 14, 5, 9, 0, 250), "2026-03-01T14:05:09.000250"},
      {DateTime::utc(2026, 3, 1, 14, 5, 9), "2026-03-01T14:05:09.000Z"},
  };
  for (const auto& c : cases) {
    AppSession session{.id = "s1", .appName = "Code", .startTime = c.time};
    EXPECT_EQ(AppSessionAdapter::toBackendRow(session)["start_time"], c.written);
    const auto local = AppSessionAdapter::toLocalRow(session, store);
    EXPECT_EQ(std::get<std::string>(local[6].second), c.written);
  }
}

TEST_F(RecordAdapterTest, TimesAreReadAsWrittenWithoutConvertingZones) {
  struct Case {
    const char* text;
    std::optional<DateTime> want;  // none: not a date and time
  };
  const Case cases[] = {
      {"2026-03-01T08:00:00+00:00", DateTime::utc(2026, 3, 1, 8)},
      {"2026-03-01T10:00:00+02:00", DateTime::utc(2026, 3, 1, 8)},
      {"2026-03-01T08:00:00.000Z", DateTime::utc(2026, 3, 1, 8)},
      {"2026-03-01T08:00:00.000", DateTime::local(2026, 3, 1, 8)},
      {"2026-03-01T08:00:00.123456789", DateTime::local(2026, 3, 1, 8, 0, 0, 123, 456)},
      {"2026-03-01 08:00", DateTime::local(2026, 3, 1, 8)},
      {"2026-03-01", DateTime::local(2026, 3, 1)},
      {"yesterday", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Json row = {{"id", "s1"}, {"app_name", "Code"}, {"start_time", "2026-03-01T07:00:00.000"}, {"end_time", c.text}};
    // An optional time that does not parse reads as absent.
    EXPECT_EQ(AppSessionAdapter::fromBackendRow(row).endTime, c.want);
    // A required one fails the read.
    row["start_time"] = c.text;
    if (c.want) {
      const DateTime start = AppSessionAdapter::fromBackendRow(row).startTime;
      EXPECT_EQ(start, *c.want);
      EXPECT_EQ(start.isUtc(), c.want->isUtc());
    } else {
      EXPECT_THROW(AppSessionAdapter::fromBackendRow(row), RecordReadError);
    }
  }
}

TEST_F(RecordAdapterTest, LocalBooleansAreTrueOnlyForTheInteger1) {
  struct Case {
    sqlite::Value stored;
    bool want;
  };
  const Case cases[] = {
      {std::int64_t{1}, true}, {std::int64_t{0}, false}, {nullptr, false}, {std::int64_t{2}, false},
      {std::string("yes"), false}, {1.5, false},
  };
  for (const auto& c : cases) {
    connection.execute("DELETE FROM Category");
    connection.execute("INSERT INTO Category (id, display_name, color_hex, is_focus_category) VALUES (4, 'C', '#000000', ?)",
                       {c.stored});
    auto categories = store.get<Category>();
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0].isFocusCategory, c.want);
  }
  Category written = store.upsert(*coding());
  EXPECT_EQ(localRow("Category", *written.caskId)["is_focus_category"], sqlite::Value(std::int64_t{1}));
  EXPECT_EQ(localRow("Category", *written.caskId)["is_distraction_category"], sqlite::Value(std::int64_t{0}));
}

TEST_F(RecordAdapterTest, BackendValuesMustHaveTheirKind) {
  struct Case {
    const char* what;
    const char* column;
    Json value;
    bool reads;
  };
  const Case cases[] = {
      {"boolean as number", "is_focus_category", 1, false},
      {"boolean null", "is_work_category", nullptr, false},
      {"integer id as text", "id", "4", false},
      {"integer id as real", "id", 4.5, false},
      {"text as number", "display_name", 12, false},
      {"optional text null", "user_id", nullptr, true},
      {"optional text as number", "user_id", 7, false},
      {"required text missing", "color_hex", Json(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Json row = categoryRow(4);
    row[c.column] = c.value;
    if (c.reads)
      EXPECT_NO_THROW(CategoryAdapter::fromBackendRow(row));
    else
      EXPECT_THROW(CategoryAdapter::fromBackendRow(row), RecordReadError);
  }
  Category category = CategoryAdapter::fromBackendRow(categoryRow(4));
  EXPECT_EQ(category.id, 4);
  EXPECT_TRUE(category.isFocusCategory);
  EXPECT_FALSE(category.caskId);

  Json summary = {{"id", "d1"},           {"user_id", "u1"},    {"date", "2026-03-01"},
                  {"efficiency_score", 87}, {"focus_seconds", 3600}, {"switch_count", 12},
                  {"meeting_seconds", 0}};
  EXPECT_DOUBLE_EQ(DailySummaryAdapter::fromBackendRow(summary).efficiencyScore, 87.0);
  EXPECT_EQ(DailySummaryAdapter::fromBackendRow(summary).date, DateTime::local(2026, 3, 1));
  summary.erase("meeting_seconds");
  EXPECT_THROW(DailySummaryAdapter::fromBackendRow(summary), RecordReadError);
}

TEST_F(RecordAdapterTest, AssociationIdsDefaultToTheAssociatedRecord) {
  struct Case {
    const char* what;
    std::shared_ptr<const Category> category;
    std::optional<std::int64_t> categoryId;
    Json want;
  };
  const Case cases[] = {
      {"category only", coding(), std::nullopt, 4},
      {"both given", coding(), 7, 7},
      {"neither", nullptr, std::nullopt, nullptr},
  };
  for (const auto& c : cases) {
    AppSession session{.id = "s1", .appName = "Code", .category = c.category, .categoryId = c.categoryId,
                       .startTime = DateTime::local(2026, 3, 1, 9)};
    const Json row = AppSessionAdapter::toBackendRow(session);
    EXPECT_EQ(row["category_id"], c.want) << c.what;
    EXPECT_FALSE(row.contains("category")) << "the association itself never travels";
  }

  // A backend row without the embedded category but with its id.
  Json row = {{"id", "s1"}, {"app_name", "Code"}, {"category_id", 4}, {"start_time", "2026-03-01T09:00:00.000"}};
  AppSession fromBackend = AppSessionAdapter::fromBackendRow(row);
  EXPECT_EQ(fromBackend.categoryId, 4);
  EXPECT_FALSE(fromBackend.category);
  // With it embedded, the category is read by its own adapter.
  row.erase("category_id");
  row["category"] = categoryRow(5);
  fromBackend = AppSessionAdapter::fromBackendRow(row);
  ASSERT_TRUE(fromBackend.category);
  EXPECT_EQ(fromBackend.category->displayName, "Coding");
  EXPECT_EQ(fromBackend.categoryId, 5);
  row["category"]["is_focus_category"] = "yes";
  EXPECT_THROW(AppSessionAdapter::fromBackendRow(row), RecordReadError);
}

TEST_F(RecordAdapterTest, WritingASessionWritesItsCategoryFirstAndReusesTheRowWithThatId) {
  Category existing = store.upsert(*coding());
  AppSession session{.id = "s1", .appName = "Code", .category = coding(), .startTime = DateTime::local(2026, 3, 1, 9)};
  AppSession stored = store.upsert(session);
  ASSERT_TRUE(stored.category && stored.category->caskId);
  EXPECT_EQ(*stored.category->caskId, *existing.caskId) << "the category row with id 4 is updated, not duplicated";
  EXPECT_EQ(connection.queryOne("SELECT count(*) AS n FROM Category")->getInt("n"), 1);
  EXPECT_EQ(localRow("AppSession", *stored.caskId)["category_Category_cask_id"], sqlite::Value(*existing.caskId));

  auto read = store.get<AppSession>({{"id", std::string("s1")}});
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].caskId, stored.caskId);
  ASSERT_TRUE(read[0].category);
  EXPECT_EQ(read[0].category->displayName, "Coding");
  EXPECT_EQ(read[0].categoryId, 4);
}

TEST_F(RecordAdapterTest, WritingTheSameIdTwiceLeavesOneRow) {
  Task first = store.upsert(Task{.id = "t1", .title = "Draft", .status = "backlog"});
  Task second = store.upsert(Task{.id = "t1", .title = "Final", .status = "completed"});
  EXPECT_EQ(second.caskId, first.caskId);
  auto tasks = store.get<Task>();
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].title, "Final");
  EXPECT_EQ(tasks[0].statusEnum(), TaskStatus::completed);
}

TEST_F(RecordAdapterTest, AStaleLocalRowKeyDoesNotSwallowTheWrite) {
  // A running session keeps its key while the local data is cleared underneath it.
  AppSession session = store.upsert(AppSession{.id = "s1", .appName = "Code", .startTime = DateTime::local(2026, 3, 1, 9)});
  connection.execute("DELETE FROM AppSession");
  session.endTime = DateTime::local(2026, 3, 1, 10);
  AppSession again = store.upsert(session);
  auto read = store.get<AppSession>();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].endTime, DateTime::local(2026, 3, 1, 10));
  EXPECT_EQ(read[0].caskId, again.caskId);
}

TEST_F(RecordAdapterTest, MissingAndPresentAssociationsOnLocalRead) {
  // A session whose category row is gone: neither category nor categoryId.
  connection.execute("INSERT INTO AppSession (id, app_name, start_time, category_Category_cask_id) VALUES "
                     "('s1', 'Code', '2026-03-01T09:00:00.000', 42)");
  // A negative key is no association either.
  connection.execute("INSERT INTO AppSession (id, app_name, start_time, category_Category_cask_id) VALUES "
                     "('s2', 'Code', '2026-03-01T09:00:00.000', -1)");
  for (const auto& session : store.get<AppSession>()) {
    EXPECT_FALSE(session.category) << *session.id;
    EXPECT_FALSE(session.categoryId) << *session.id;
    // ...while the backend row of the same record still carries a given category_id.
  }
  AppSession withId = store.get<AppSession>({{"id", std::string("s1")}})[0];
  withId.categoryId = 4;
  EXPECT_EQ(AppSessionAdapter::toBackendRow(withId)["category_id"], 4);

  // Required associations: a rule without its category, or without its project, cannot be read and is
  // left out of the read.
  connection.execute("INSERT INTO TrackingRule (id, app_name, category_Category_cask_id) VALUES ('r1', 'Slack', 42)");
  EXPECT_TRUE(store.get<TrackingRule>().empty());
  connection.execute("UPDATE TrackingRule SET category_Category_cask_id = NULL");
  EXPECT_TRUE(store.get<TrackingRule>().empty());
  connection.execute("INSERT INTO ProjectAssignmentRule (id, app_name) VALUES ('p1', 'Figma')");
  EXPECT_TRUE(store.get<ProjectAssignmentRule>().empty());
  Json rule = {{"id", "r1"}, {"app_name", "Slack"}, {"category_id", 4}};
  EXPECT_THROW(TrackingRuleAdapter::fromBackendRow(rule), RecordReadError) << "no embedded category";

  // With its category the rule reads, and its categoryId comes from the category.
  TrackingRule stored = store.upsert(TrackingRule{.id = "r2", .urlDomain = "github.com", .category = coding()});
  auto found = store.get<TrackingRule>({{"urlDomain", std::string("github.com")}});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].caskId, stored.caskId);
  EXPECT_EQ(found[0].categoryId, 4);
  EXPECT_EQ(store.get<TrackingRule>().size(), 1u) << "the unreadable row is skipped, the other read";
  EXPECT_FALSE(found[0].createdAt);
}

TEST_F(RecordAdapterTest, LocalRowsWithWrongKindsOrMissingRequiredValuesFail) {
  struct Case {
    const char* what;
    const char* insert;
    bool reads;
  };
  const Case cases[] = {
      {"complete", "INSERT INTO AppSession (app_name, start_time) VALUES ('Code', '2026-03-01T09:00:00.000')", true},
      {"end time not a date", "INSERT INTO AppSession (app_name, start_time, end_time) VALUES ('Code', "
                              "'2026-03-01T09:00:00.000', 'soon')", true},
      {"start time not a date", "INSERT INTO AppSession (app_name, start_time) VALUES ('Code', 'soon')", false},
      {"start time missing", "INSERT INTO AppSession (app_name) VALUES ('Code')", false},
      {"app name missing", "INSERT INTO AppSession (start_time) VALUES ('2026-03-01T09:00:00.000')", false},
      {"duration as real", "INSERT INTO AppSession (app_name, start_time, duration_seconds) VALUES ('Code', "
                           "'2026-03-01T09:00:00.000', 1.5)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    connection.execute("DELETE FROM AppSession");
    connection.execute(c.insert);
    if (c.reads) {
      auto sessions = store.get<AppSession>();
      ASSERT_EQ(sessions.size(), 1u);
      EXPECT_FALSE(sessions[0].id) << "a row without id reads as a record without id";
      EXPECT_FALSE(sessions[0].endTime);
    } else {
      EXPECT_TRUE(store.get<AppSession>().empty()) << "an unreadable row is left out";
    }
  }
}

TEST_F(RecordAdapterTest, AggregateBlocksAreUtcAndSwitchCountsDefaultToZeroLocally) {
  for (const char* zone : {"Europe/Berlin", "America/New_York"}) {
    testing::ScopedTimeZone tz(zone);
    HourlyCategoryAggregate aggregate{.id = "h1", .category = coding(), .hour = DateTime::utc(2026, 3, 1, 8, 15),
                                      .durationSeconds = 600};
    EXPECT_EQ(HourlyCategoryAggregateAdapter::toBackendRow(aggregate)["hour"], "2026-03-01T08:15:00.000Z") << zone;
    EXPECT_EQ(HourlyCategoryAggregateAdapter::toBackendRow(aggregate)["switch_count"], 0) << "built without it";
    store.upsert(aggregate);
    auto read = store.get<HourlyCategoryAggregate>();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].hour, DateTime::utc(2026, 3, 1, 8, 15)) << zone;
    EXPECT_TRUE(read[0].hour.isUtc());
  }

  connection.execute("UPDATE HourlyCategoryAggregate SET switch_count = NULL");
  HourlyCategoryAggregate old = store.get<HourlyCategoryAggregate>()[0];
  EXPECT_EQ(old.switchCount, 0);
  store.upsert(old);
  EXPECT_EQ(connection.queryOne("SELECT switch_count FROM HourlyCategoryAggregate")->at(0),
            sqlite::Value(std::int64_t{0}));

  Json backend = HourlyCategoryAggregateAdapter::toBackendRow(old);
  backend["category"] = categoryRow(4);
  EXPECT_EQ(HourlyCategoryAggregateAdapter::fromBackendRow(backend).switchCount, 0);
  backend.erase("switch_count");
  EXPECT_THROW(HourlyCategoryAggregateAdapter::fromBackendRow(backend), RecordReadError);

  connection.execute("UPDATE HourlyCategoryAggregate SET hour = 'not a time'");
  EXPECT_TRUE(store.get<HourlyCategoryAggregate>().empty());
}

TEST_F(RecordAdapterTest, TaskStatusTextIsKeptButReadsAsBacklogWhenUnknown) {
  struct Case {
    const char* status;
    TaskStatus want;
  };
  const Case cases[] = {
      {"backlog", TaskStatus::backlog}, {"scheduled", TaskStatus::scheduled}, {"completed", TaskStatus::completed},
      {"Scheduled", TaskStatus::backlog}, {"urgent", TaskStatus::backlog},    {"", TaskStatus::backlog},
  };
  for (const auto& c : cases) {
    Task stored = store.upsert(Task{.id = "t1", .title = "Plan", .status = c.status});
    Task read = *store.findByCaskId<Task>(*stored.caskId);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.statusEnum(), c.want) << c.status;
  }
  connection.execute("UPDATE Task SET status = NULL");
  EXPECT_TRUE(store.get<Task>().empty());
}

TEST_F(RecordAdapterTest, ABacklogTaskWritesNullTimes) {
  Task task{.id = "t1", .title = "Plan", .status = "backlog", .createdAt = DateTime::local(2026, 3, 1, 9)};
  Task stored = store.upsert(task);
  sqlite::Row row = localRow("Task", *stored.caskId);
  for (const char* column : {"scheduled_start", "scheduled_end", "completed_at", "external_provider"})
    EXPECT_TRUE(row.isNull(column)) << column;
  const Json backend = TaskAdapter::toBackendRow(task);
  for (const char* column : {"scheduled_start", "scheduled_end", "completed_at", "external_synced_at"})
    EXPECT_TRUE(backend[column].is_null()) << column;
  EXPECT_EQ(backend["created_at"], "2026-03-01T09:00:00.000");
}

TEST_F(RecordAdapterTest, SourceTaskLinksLocallyAndTravelsAsItsIdOnly) {
  auto original = std::make_shared<const Task>(Task{.id = "orig", .title = "Write", .status = "backlog"});
  Task copy{.id = "copy", .title = "Write", .status = "scheduled", .scheduledStart = DateTime::local(2026, 3, 2, 9),
            .scheduledEnd = DateTime::local(2026, 3, 2, 10), .sourceTask = original};

  const Json backend = TaskAdapter::toBackendRow(copy);
  EXPECT_EQ(backend["source_task_id"], "orig");
  Task fromBackend = TaskAdapter::fromBackendRow(backend);
  EXPECT_EQ(fromBackend.sourceTaskId, "orig");
  EXPECT_FALSE(fromBackend.sourceTask);

  // Storing the copy stores the source task first.
  Task stored = store.upsert(copy);
  ASSERT_TRUE(stored.sourceTask && stored.sourceTask->caskId);
  sqlite::Row row = localRow("Task", *stored.caskId);
  EXPECT_EQ(row["source_task_id"], sqlite::Value(std::string("orig")));
  EXPECT_EQ(row["source_task_Task_cask_id"], sqlite::Value(*stored.sourceTask->caskId));

  Task read = *store.findByCaskId<Task>(*stored.caskId);
  ASSERT_TRUE(read.sourceTask);
  EXPECT_EQ(read.sourceTask->title, "Write");
  EXPECT_EQ(read.sourceTaskId, "orig");
}

TEST_F(RecordAdapterTest, DeletingAReferencedTaskOrProjectClearsTheLinks) {
  auto project = std::make_shared<const Project>(Project{.id = "p1", .displayName = "Client", .colorHex = "#ff0000"});
  auto original = std::make_shared<const Task>(Task{.id = "orig", .title = "Write", .status = "backlog"});
  Task copy = store.upsert(Task{.id = "copy", .title = "Write", .status = "scheduled", .sourceTask = original});
  AppSession session = store.upsert(
      AppSession{.id = "s1", .appName = "Code", .project = project, .startTime = DateTime::local(2026, 3, 1, 9)});
  store.upsert(HourlyProjectAggregate{.id = "h1", .project = session.project, .hour = DateTime::utc(2026, 3, 1, 8),
                                      .durationSeconds = 900});
  store.upsert(ProjectAssignmentRule{.id = "r1", .appName = "Code", .project = session.project});
  store.upsert(Task{.id = "other", .title = "Call", .status = "backlog", .project = session.project});

  // The task and project columns carry REFERENCES: without clearing the links these deletes fail.
  EXPECT_EQ(store.remove(*copy.sourceTask), 1);
  EXPECT_EQ(store.remove(*session.project), 1);

  Task readCopy = *store.findByCaskId<Task>(*copy.caskId);
  EXPECT_FALSE(readCopy.sourceTask);
  EXPECT_EQ(readCopy.sourceTaskId, "orig") << "the id column keeps the link's id";
  AppSession readSession = store.get<AppSession>()[0];
  EXPECT_FALSE(readSession.project);
  EXPECT_FALSE(readSession.projectId);
  EXPECT_FALSE(store.get<HourlyProjectAggregate>()[0].project);
  EXPECT_FALSE(store.get<Task>({{"id", std::string("other")}})[0].project);
  EXPECT_TRUE(store.get<ProjectAssignmentRule>().empty()) << "a rule without its project stays unreadable";

  // A later row that reuses the freed key is not mistaken for the deleted one.
  Project next = store.upsert(Project{.id = "p2", .displayName = "Other", .colorHex = "#00ff00"});
  (void)next;
  EXPECT_FALSE(store.get<AppSession>()[0].project);

  EXPECT_EQ(store.remove(Task{.id = "missing", .title = "x", .status = "backlog"}), 0);
}

TEST_F(RecordAdapterTest, AFailedAssociatedWriteWritesNothing) {
  // The source task's project carries a key that names no row, which the task table's foreign key refuses
  // after the new project and before the source task were written.
  auto project = std::make_shared<const Project>(Project{.id = "p1", .displayName = "Client", .colorHex = "#ff0000"});
  auto gone = std::make_shared<const Project>(Project{.caskId = 77, .id = "gone", .displayName = "Gone",
                                                      .colorHex = "#000000"});
  Task task{.id = "t1", .title = "Plan", .status = "backlog", .project = project,
            .sourceTask = std::make_shared<const Task>(Task{.id = "src", .title = "Src", .status = "backlog",
                                                            .project = gone})};
  EXPECT_THROW(store.upsert(task), sqlite::Error);
  EXPECT_TRUE(store.get<Project>().empty()) << "the project written first was rolled back";
  EXPECT_TRUE(store.get<Task>().empty());
}

TEST_F(RecordAdapterTest, ACycleOfSourceTasksReadsAsAMissingLink) {
  connection.execute("INSERT INTO Task (_cask_id, id, title, status, source_task_Task_cask_id) VALUES "
                     "(1, 'a', 'A', 'backlog', NULL), (2, 'b', 'B', 'backlog', 1)");
  connection.execute("PRAGMA foreign_keys = OFF");
  connection.execute("UPDATE Task SET source_task_Task_cask_id = 2 WHERE _cask_id = 1");
  connection.execute("PRAGMA foreign_keys = ON");
  Task a = *store.findByCaskId<Task>(1);
  ASSERT_TRUE(a.sourceTask);
  EXPECT_EQ(a.sourceTask->id, "b");
  EXPECT_FALSE(a.sourceTask->sourceTask) << "b's link back to a is not followed again";
}

TEST_F(RecordAdapterTest, QueryValuesAreBoundNeverSql) {
  store.upsert(CategorizationRequest{.id = "r1", .appName = "Code"});
  const std::string hostile = "x' OR '1'='1";
  EXPECT_TRUE(store.get<CategorizationRequest>({{"appName", hostile}}).empty());
  store.upsert(CategorizationRequest{.id = hostile, .appName = hostile});
  auto found = store.get<CategorizationRequest>({{"appName", hostile}});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, hostile);
  EXPECT_EQ(store.get<CategorizationRequest>().size(), 2u);
  EXPECT_EQ(store.get<CategorizationRequest>({}, 1).size(), 1u);
}

}  // namespace
}  // namespace tovra::models
