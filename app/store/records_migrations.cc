#include "app/store/records_migrations.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace tovra {
namespace {

using Commands = std::vector<MigrationCommand>;

constexpr auto V = ColumnType::varchar;
constexpr auto I = ColumnType::integer;
constexpr auto D = ColumnType::datetime;
constexpr auto B = ColumnType::boolean;
constexpr auto F = ColumnType::real;

// A column list entry: a plain column, one added with the unique flag, or an association.
struct Col {
  std::string name;
  ColumnType type = V;
  bool unique = false;
  std::string references = {};  // non-empty for an association column
};

Col col(std::string name, ColumnType type) { return {std::move(name), type}; }
Col uniqueCol(std::string name, ColumnType type) { return {std::move(name), type, true}; }
Col assoc(std::string name, std::string references) { return {std::move(name), I, false, std::move(references)}; }

void addColumns(Commands& out, const std::string& table, std::initializer_list<Col> columns) {
  for (const auto& c : columns) {
    if (!c.references.empty())
      out.push_back(AddAssociationColumnCommand{table, c.references, c.name});
    else
      out.push_back(AddColumnCommand{table, c.name, c.type, c.unique});
  }
}

void createTable(Commands& out, const std::string& table) { out.push_back(CreateTableCommand{table}); }

void index(Commands& out, const std::string& table, const std::string& column, bool unique = false) {
  out.push_back(CreateIndexCommand{table, {column}, unique});
}

// Repeated at the end of many migrations; does nothing once the index exists.
void sessionIdIndex(Commands& out) { index(out, "AppSession", "id", /*unique=*/true); }

Migration onlySessionIdIndex(std::int64_t version) {
  Commands c;
  sessionIdIndex(c);
  return {version, std::move(c)};
}

std::vector<Migration> buildMigrations() {
  std::vector<Migration> all;

  {
    Commands c;
    for (const char* table : {"AppSession", "CategorizationRequest", "Category", "TrackingRule"}) createTable(c, table);
    addColumns(c, "AppSession",
               {col("id", V), col("user_id", V), col("app_name", V), col("window_title", V),
                assoc("category_Category_cask_id", "Category"), col("start_time", D), col("end_time", D),
                col("duration_seconds", I)});
    addColumns(c, "CategorizationRequest",
               {uniqueCol("id", V), col("app_name", V), col("url_domain", V), col("window_title", V),
                col("created_at", D)});
    addColumns(c, "Category",
               {uniqueCol("id", I), col("user_id", V), col("display_name", V), col("color_hex", V),
                col("is_focus_category", B), col("is_work_category", B), col("enable_idle_detection", B),
                col("is_distraction_category", B)});
    addColumns(c, "TrackingRule",
               {uniqueCol("id", V), col("user_id", V), col("app_name", V), col("url_domain", V),
                col("window_title_regex", V), assoc("category_Category_cask_id", "Category"),
                col("archetype", V)});
    index(c, "Category", "user_id");
    index(c, "TrackingRule", "user_id");
    all.push_back({20260621111611, std::move(c)});
  }
  {
    Commands c;
    c.push_back(DropColumnCommand{"AppSession", "id"});
    addColumns(c, "AppSession", {uniqueCol("id", V)});
    sessionIdIndex(c);
    all.push_back({20260621173442, std::move(c)});
  }
  {
    Commands c;
    createTable(c, "DailySummary");
    createTable(c, "HourlyCategoryAggregate");
    addColumns(c, "DailySummary",
               {uniqueCol("id", V), col("user_id", V), col("date", D), col("efficiency_score", F),
                col("focus_seconds", I), col("switch_count", I), col("meeting_seconds", I)});
    addColumns(c, "HourlyCategoryAggregate",
               {uniqueCol("id", V), col("user_id", V), assoc("category_Category_cask_id", "Category"),
                col("hour", D), col("duration_seconds", I)});
    sessionIdIndex(c);
    all.push_back({20260622173148, std::move(c)});
  }
  {
    Commands c;
    c.push_back(DropColumnCommand{"TrackingRule", "archetype"});
    addColumns(c, "TrackingRule", {col("created_at", D), col("updated_at", D)});
    sessionIdIndex(c);
    all.push_back({20260623092545, std::move(c)});
  }
  {
    Commands c;
    createTable(c, "Task");
    addColumns(c, "Task",
               {uniqueCol("id", V), col("user_id", V), col("title", V), col("notes", V), col("status", V),
                col("scheduled_start", D), col("scheduled_end", D), col("estimated_duration_minutes", I),
                assoc("category_Category_cask_id", "Category"), col("completed_at", D),
                col("external_provider", V), col("external_event_id", V), col("created_at", D),
                col("updated_at", D), col("status_enum", I)});
    index(c, "Task", "user_id");
    sessionIdIndex(c);
    all.push_back({20260714043536, std::move(c)});
  }
  {
    Commands c;
    createTable(c, "UserCategorySetting");
    addColumns(c, "UserCategorySetting",
               {uniqueCol("id", V), col("user_id", V), col("category_id", I), col("is_work_category", B),
                col("is_focus_category", B), col("is_distraction_category", B), col("created_at", D),
                col("updated_at", D)});
    index(c, "UserCategorySetting", "user_id");
    sessionIdIndex(c);
    all.push_back({20260715095301, std::move(c)});
  }
  {
    Commands c;
    c.push_back(DropColumnCommand{"Task", "status_enum"});
    sessionIdIndex(c);
    all.push_back({20260715145504, std::move(c)});
  }
  {
    Commands c;
    addColumns(c, "Task", {col("external_account_id", V), col("external_synced_at", D)});
    sessionIdIndex(c);
    all.push_back({20260717045003, std::move(c)});
  }
  {
    Commands c;
    addColumns(c, "Task", {assoc("source_task_Task_cask_id", "Task")});
    all.push_back({20260718042151, std::move(c)});
  }
  {
    Commands c;
    createTable(c, "FeedbackEntry");
    addColumns(c, "FeedbackEntry",
               {uniqueCol("id", V), col("user_id", V), col("category", V), col("message", V), col("app_version", V),
                col("platform", V), col("environment", V), col("created_at", D)});
    index(c, "FeedbackEntry", "user_id");
    sessionIdIndex(c);
    all.push_back({20260718055725, std::move(c)});
  }
  {
    Commands c;
    createTable(c, "HourlyAppAggregate");
    addColumns(c, "HourlyAppAggregate",
               {uniqueCol("id", V), col("user_id", V), col("app_name", V), col("url_domain", V),
                assoc("category_Category_cask_id", "Category"), col("hour", D), col("duration_seconds", I)});
    addColumns(c, "HourlyCategoryAggregate", {col("switch_count", I)});
    all.push_back({20260914104701, std::move(c)});
  }
  {
    Commands c;
    addColumns(c, "Task", {col("source_task_id", V)});
    sessionIdIndex(c);
    all.push_back({20260916125253, std::move(c)});
  }
  {
    Commands c;
    for (const char* table : {"HourlyProjectAggregate", "Project", "ProjectAssignmentRule"}) createTable(c, table);
    addColumns(c, "AppSession", {assoc("project_Project_cask_id", "Project")});
    addColumns(c, "HourlyProjectAggregate",
               {uniqueCol("id", V), col("user_id", V), assoc("project_Project_cask_id", "Project"), col("hour", D),
                col("duration_seconds", I)});
    addColumns(c, "Project",
               {uniqueCol("id", V), col("user_id", V), col("display_name", V), col("color_hex", V),
                col("client_name", V), col("is_billable", B), col("archived", B), col("created_at", D),
                col("updated_at", D)});
    addColumns(c, "ProjectAssignmentRule",
               {uniqueCol("id", V), col("user_id", V), col("app_name", V), col("url_domain", V),
                col("window_title_regex", V), assoc("project_Project_cask_id", "Project"), col("created_at", D),
                col("updated_at", D)});
    addColumns(c, "Task", {assoc("project_Project_cask_id", "Project")});
    index(c, "Project", "user_id");
    index(c, "ProjectAssignmentRule", "user_id");
    all.push_back({20261019041048, std::move(c)});
  }
  {
    // The day reads: a user's sessions, aggregates and tasks by time.
    Commands c;
    c.push_back(CreateIndexCommand{"AppSession", {"user_id", "start_time"}});
    c.push_back(CreateIndexCommand{"AppSession", {"user_id", "end_time"}});
    index(c, "AppSession", "start_time");  // the day views read every user's sessions
    for (const char* table : {"HourlyCategoryAggregate", "HourlyAppAggregate", "HourlyProjectAggregate"})
      c.push_back(CreateIndexCommand{table, {"user_id", "hour"}});
    index(c, "Task", "scheduled_start");
    index(c, "Task", "scheduled_end");
    all.push_back({20261215020000, std::move(c)});
  }
  {
    // The reports sum every user's category blocks of a range: the index holds all they read.
    Commands c;
    c.push_back(CreateIndexCommand{"HourlyCategoryAggregate",
                                   {"hour", "user_id", "category_Category_cask_id", "duration_seconds", "switch_count"}});
    all.push_back({20261215060000, std::move(c)});
  }

  for (std::int64_t version :
       {20260621173405, 20260621181527, 20260622173305, 20260622181704, 20260623092655, 20260623171809,
        20260623171834, 20260623171908, 20260623172008, 20260623172056, 20260623172152, 20260623172212,
        20260623172350, 20260623173058, 20260623173140, 20260624043925, 20260628081623, 20260707111245,
        20260707164908, 20260712125221, 20260712182908, 20260712184845, 20260715101920, 20260718060134,
        20260718183924})
    all.push_back(onlySessionIdIndex(version));
  return all;
}

}  // namespace

const std::vector<Migration>& recordsMigrations() {
  static const std::vector<Migration> migrations = buildMigrations();
  return migrations;
}

}  // namespace tovra
