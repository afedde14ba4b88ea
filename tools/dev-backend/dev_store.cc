#include "tools/dev-backend/dev_store.h"

#include <array>

namespace tovra::devbackend {
namespace {

const std::array<TableInfo, 15>& tables() {
  static const std::array<TableInfo, 15> all = {{
      {"sessions", true, TableInfo::Id::uuid},
      {"categories", true, TableInfo::Id::integer},
      {"user_category_settings", true, TableInfo::Id::uuid},
      {"tracking_rules", true, TableInfo::Id::uuid},
      {"project_assignment_rules", true, TableInfo::Id::uuid},
      {"projects", true, TableInfo::Id::uuid},
      {"hourly_app_aggregates", true, TableInfo::Id::uuid},
      {"hourly_category_aggregates", true, TableInfo::Id::uuid},
      {"hourly_project_aggregates", true, TableInfo::Id::uuid},
      {"daily_summaries", true, TableInfo::Id::uuid},
      {"categorization_requests", false, TableInfo::Id::uuid},  // anonymous by design
      {"feedback_entries", true, TableInfo::Id::uuid},
      {"tasks", true, TableInfo::Id::uuid},
      {"user_preferences", true, TableInfo::Id::none},  // one row per user, keyed by user_id
      {"ai_insights", true, TableInfo::Id::uuid},
  }};
  return all;
}


StoredRow toStoredRow(const sqlite::Row& row) {
  StoredRow out;
  out.seq = row.getInt("seq").value_or(0);
  out.userId = row.getText("user_id");
  out.body = Json::parse(row.getText("body").value_or("{}"));
  return out;
}

sqlite::Value userValue(const std::optional<std::string>& userId) {
  if (!userId) return nullptr;
  return *userId;
}

}  // namespace

const TableInfo* findTable(const std::string& name) {
  for (const auto& table : tables())
    if (table.name == name) return &table;
  return nullptr;
}

DevStore::DevStore(const std::string& path) : _db(sqlite::Connection::open(path)) {
  _createSchema();
  _seedSharedCategories();
}

void DevStore::_createSchema() {
  _db.exec("PRAGMA journal_mode = WAL");
  _db.exec(R"sql(
    CREATE TABLE IF NOT EXISTS users (
      id TEXT PRIMARY KEY,
      email TEXT NOT NULL UNIQUE COLLATE NOCASE,
      password_hash TEXT,
      provider TEXT NOT NULL,
      created_at TEXT NOT NULL,
      updated_at TEXT NOT NULL,
      last_sign_in_at TEXT
    );
    CREATE TABLE IF NOT EXISTS auth_sessions (
      id TEXT PRIMARY KEY,
      user_id TEXT NOT NULL,
      created_at TEXT NOT NULL,
      ended INTEGER NOT NULL DEFAULT 0
    );
    CREATE TABLE IF NOT EXISTS refresh_tokens (
      token_hash TEXT PRIMARY KEY,
      session_id TEXT NOT NULL,
      used INTEGER NOT NULL DEFAULT 0
    );
    CREATE TABLE IF NOT EXISTS access_tokens (
      token_hash TEXT PRIMARY KEY,
      session_id TEXT NOT NULL,
      user_id TEXT NOT NULL,
      expires_at INTEGER NOT NULL
    );
    CREATE TABLE IF NOT EXISTS auth_codes (
      code_hash TEXT PRIMARY KEY,
      user_id TEXT NOT NULL,
      challenge TEXT NOT NULL,
      expires_at INTEGER NOT NULL
    );
    CREATE TABLE IF NOT EXISTS rows (
      seq INTEGER PRIMARY KEY AUTOINCREMENT,
      tbl TEXT NOT NULL,
      user_id TEXT,
      body TEXT NOT NULL
    );
    CREATE INDEX IF NOT EXISTS rows_by_table_user ON rows(tbl, user_id);
  )sql");
}

// The shared categories every account sees (user_id null). Ids 9 and 10 have fixed meanings in the app.
void DevStore::_seedSharedCategories() {
  if (_db.queryOne("SELECT seq FROM rows WHERE tbl = 'categories' LIMIT 1")) return;
  struct Seed {
    int id;
    const char* name;
    const char* color;
    bool focus, work, idle, distraction;
  };
  static const Seed seeds[] = {
      {1, "Coding", "#10ac84", true, true, true, false},
      {2, "Design", "#5f27cd", true, true, true, false},
      {3, "Writing", "#2e86de", true, true, true, false},
      {4, "Planning", "#54a0ff", false, true, true, false},
      {5, "Communication", "#ff9f43", false, true, true, false},
      {6, "Meetings", "#feca57", false, true, false, false},
      {7, "Learning", "#1dd1a1", true, true, true, false},
      {8, "Entertainment", "#ee5253", false, false, true, true},
      {9, "Miscellaneous", "#8395a7", false, false, true, false},
      {10, "Do Not Track", "#576574", false, false, false, false},
  };
  _db.transaction([&] {
    for (const auto& s : seeds) {
      Json row = {{"id", s.id},
                  {"user_id", nullptr},
                  {"display_name", s.name},
                  {"color_hex", s.color},
                  {"is_focus_category", s.focus},
                  {"is_work_category", s.work},
                  {"enable_idle_detection", s.idle},
                  {"is_distraction_category", s.distraction}};
      insertRow("categories", std::nullopt, row);
    }
  });
}

std::vector<StoredRow> DevStore::visibleRows(const std::string& table, const std::optional<std::string>& userId) {
  std::vector<StoredRow> out;
  const auto rows = userId ? _db.query("SELECT seq, user_id, body FROM rows WHERE tbl = ? AND (user_id = ? OR user_id IS NULL) ORDER BY seq",
                                       {table, *userId})
                           : _db.query("SELECT seq, user_id, body FROM rows WHERE tbl = ? AND user_id IS NULL ORDER BY seq", {table});
  for (const auto& row : rows) out.push_back(toStoredRow(row));
  return out;
}

std::vector<StoredRow> DevStore::allRows(const std::string& table) {
  std::vector<StoredRow> out;
  for (const auto& row : _db.query("SELECT seq, user_id, body FROM rows WHERE tbl = ? ORDER BY seq", {table}))
    out.push_back(toStoredRow(row));
  return out;
}

std::optional<StoredRow> DevStore::findRow(const std::string& table, const std::vector<std::pair<std::string, Json>>& columns) {
  for (auto& row : allRows(table)) {
    bool all = true;
    for (const auto& [column, value] : columns) {
      auto it = row.body.find(column);
      if (it == row.body.end() || *it != value) {
        all = false;
        break;
      }
    }
    if (all) return row;
  }
  return std::nullopt;
}

std::int64_t DevStore::insertRow(const std::string& table, const std::optional<std::string>& userId, const Json& body) {
  _db.execute("INSERT INTO rows(tbl, user_id, body) VALUES (?, ?, ?)", {table, userValue(userId), body.dump()});
  return _db.lastInsertRowid();
}

void DevStore::updateRow(std::int64_t seq, const std::optional<std::string>& userId, const Json& body) {
  _db.execute("UPDATE rows SET user_id = ?, body = ? WHERE seq = ?", {userValue(userId), body.dump(), seq});
}

void DevStore::deleteRow(std::int64_t seq) { _db.execute("DELETE FROM rows WHERE seq = ?", {seq}); }

std::int64_t DevStore::nextIntegerId(const std::string& table) {
  std::int64_t highest = 0;
  for (const auto& row : allRows(table)) {
    auto it = row.body.find("id");
    if (it != row.body.end() && it->is_number_integer()) highest = std::max(highest, it->get<std::int64_t>());
  }
  return highest + 1;
}

}  // namespace tovra::devbackend
