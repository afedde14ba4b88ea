#include "app/core/sqlite/sqlite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <utility>

namespace tovra::sqlite {
namespace {

[[noreturn]] void fail(sqlite3* db, int rc, std::string_view what) {
  int extended = db ? sqlite3_extended_errcode(db) : rc;
  if ((extended & 0xff) != (rc & 0xff)) extended = rc;
  std::string message(what);
  message += ": ";
  message += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  throw Error(extended, message);
}

// SQLite creates files with the process umask; ours hold personal data, so create them 0600 first.
void createPrivateFile(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw Error(SQLITE_CANTOPEN, "cannot create " + path.filename().string() + ": " + std::strerror(errno));
  ::close(fd);
}

}  // namespace

Error::Error(int extendedCode, const std::string& message) : std::runtime_error(message), _extendedCode(extendedCode) {}

const Value& Row::operator[](std::string_view column) const {
  if (const Value* value = find(column)) return *value;
  throw std::out_of_range("no column " + std::string(column));
}

const Value* Row::find(std::string_view column) const {
  for (std::size_t i = 0; i < _names->size(); ++i)
    if ((*_names)[i] == column) return &_values[i];
  return nullptr;
}

Value* Row::find(std::string_view column, std::size_t& hint) {
  const std::vector<std::string>& names = *_names;
  if (hint < names.size() && names[hint] == column) return &_values[hint];
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == column) {
      hint = i;
      return &_values[i];
    }
  }
  return nullptr;
}

bool Row::isNull(std::string_view column) const { return std::holds_alternative<std::nullptr_t>((*this)[column]); }
std::optional<std::int64_t> Row::getInt(std::string_view column) const { return asInt((*this)[column]); }
std::optional<double> Row::getDouble(std::string_view column) const { return asDouble((*this)[column]); }
std::optional<std::string> Row::getText(std::string_view column) const { return asText((*this)[column]); }

Statement::Statement(sqlite3* db, std::string_view sql) : _db(db) {
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &_stmt, nullptr);
  if (rc != SQLITE_OK) fail(db, rc, "prepare failed");
}

Statement::Statement(sqlite3* db, sqlite3_stmt* kept, bool* inUse) : _db(db), _stmt(kept), _inUse(inUse) {
  *_inUse = true;
}

Statement::~Statement() {
  if (!_stmt) return;
  if (_inUse) {
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
    *_inUse = false;
  } else {
    sqlite3_finalize(_stmt);
  }
}

Statement::Statement(Statement&& other) noexcept
    : _db(other._db), _stmt(std::exchange(other._stmt, nullptr)), _inUse(std::exchange(other._inUse, nullptr)) {}

Statement& Statement::bind(int index, const Value& value) {
  int rc = std::visit(
      [&](const auto& v) -> int {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::nullptr_t>) return sqlite3_bind_null(_stmt, index);
        else if constexpr (std::is_same_v<V, std::int64_t>) return sqlite3_bind_int64(_stmt, index, v);
        else if constexpr (std::is_same_v<V, double>) return sqlite3_bind_double(_stmt, index, v);
        else if constexpr (std::is_same_v<V, std::string>)
          return sqlite3_bind_text64(_stmt, index, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        else return sqlite3_bind_blob64(_stmt, index, v.data(), v.size(), SQLITE_TRANSIENT);
      },
      value);
  if (rc != SQLITE_OK) fail(_db, rc, "bind failed");
  return *this;
}

Statement& Statement::bindAll(const std::vector<Value>& values) {
  if (static_cast<int>(values.size()) != sqlite3_bind_parameter_count(_stmt))
    throw Error(SQLITE_RANGE, "bind failed: " + std::to_string(values.size()) + " values for " +
                                  std::to_string(sqlite3_bind_parameter_count(_stmt)) + " parameters");
  for (std::size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i + 1), values[i]);
  return *this;
}

bool Statement::step() {
  int rc = sqlite3_step(_stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(_db, rc, "step failed");
}

void Statement::reset() {
  sqlite3_reset(_stmt);
  sqlite3_clear_bindings(_stmt);
}

int Statement::columnCount() const { return sqlite3_column_count(_stmt); }
std::string Statement::columnName(int index) const { return sqlite3_column_name(_stmt, index); }

Value Statement::column(int index) const {
  switch (sqlite3_column_type(_stmt, index)) {
    case SQLITE_INTEGER: return static_cast<std::int64_t>(sqlite3_column_int64(_stmt, index));
    case SQLITE_FLOAT: return sqlite3_column_double(_stmt, index);
    case SQLITE_TEXT: {
      auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, index));
      return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(_stmt, index)));
    }
    case SQLITE_BLOB: {
      auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(_stmt, index));
      return Blob(data, data + sqlite3_column_bytes(_stmt, index));
    }
    default: return nullptr;
  }
}

int Statement::columnType(int index) const { return sqlite3_column_type(_stmt, index); }
std::int64_t Statement::columnInt(int index) const { return sqlite3_column_int64(_stmt, index); }

std::string_view Statement::columnText(int index) const {
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, index));
  if (!text) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(_stmt, index))};
}

Connection Connection::open(const std::filesystem::path& path, OpenMode mode) {
  const bool memory = path == ":memory:";
  // One thread at a time uses a connection (a database's own worker), so SQLite need not lock it on
  // every call: a read of a few thousand rows spent a tenth of its time in those locks.
  int flags = SQLITE_OPEN_NOMUTEX;
  if (mode == OpenMode::readOnly) {
    flags |= SQLITE_OPEN_READONLY;
  } else {
    flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (!memory && !std::filesystem::exists(path)) createPrivateFile(path);
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = std::string("open failed: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    int extended = db ? sqlite3_extended_errcode(db) : rc;
    sqlite3_close_v2(db);
    throw Error(extended, message);
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 5000);
  Connection c(db, path);
  if (!memory && mode == OpenMode::readWriteCreate) {
    // In WAL mode NORMAL syncs at checkpoints rather than at every commit: a crash cannot corrupt the
    // file, a power cut may only lose the last commits. Per-commit syncs made a day's rebuild take seconds.
    c.exec("PRAGMA journal_mode=WAL");
    c.exec("PRAGMA synchronous=NORMAL");
    // SQLite's default page cache (2 MiB) is smaller than a few weeks of records: reads of a day or a
    // year then fetch their pages from the file again on every run, one system call per page.
    c.exec("PRAGMA cache_size=-32768");
  }
  c.exec("PRAGMA foreign_keys=ON");
  return c;
}

Connection::~Connection() { _close(); }

Connection::Connection(Connection&& other) noexcept
    : _db(std::exchange(other._db, nullptr)), _path(std::move(other._path)), _statements(std::move(other._statements)) {
  other._statements.clear();
}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    _close();
    _db = std::exchange(other._db, nullptr);
    _path = std::move(other._path);
    _statements = std::move(other._statements);
    other._statements.clear();
  }
  return *this;
}

void Connection::_close() noexcept {
  for (auto& [sql, kept] : _statements) sqlite3_finalize(kept.stmt);
  _statements.clear();
  if (_db) sqlite3_close_v2(_db);
  _db = nullptr;
}

Statement Connection::_kept(std::string_view sql) {
  // The app's statements are a fixed set of texts; the bound keeps odd callers from growing it forever.
  constexpr std::size_t kMostKept = 256;
  std::string text(sql);
  auto found = _statements.find(text);
  if (found == _statements.end()) {
    if (_statements.size() >= kMostKept) return Statement(_db, sql);
    sqlite3_stmt* stmt = nullptr;
    const int rc =
        sqlite3_prepare_v3(_db, text.data(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      fail(_db, rc, "prepare failed");
    }
    found = _statements.emplace(std::move(text), Kept{stmt, false}).first;
  }
  // A statement is borrowed by one caller at a time.
  if (found->second.inUse) return Statement(_db, sql);
  return Statement(_db, found->second.stmt, &found->second.inUse);
}

void Connection::exec(std::string_view sql) {
  std::string text(sql);
  char* message = nullptr;
  int rc = sqlite3_exec(_db, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::string what = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    throw Error(sqlite3_extended_errcode(_db), "exec failed: " + what);
  }
}

Statement Connection::prepare(std::string_view sql) { return Statement(_db, sql); }

int Connection::execute(std::string_view sql, const std::vector<Value>& params) {
  Statement s = _kept(sql);
  s.bindAll(params);
  while (s.step()) {
  }
  return changes();
}

std::vector<Row> Connection::query(std::string_view sql, const std::vector<Value>& params) {
  Statement s = _kept(sql);
  s.bindAll(params);
  // Columns are read after the first step: a statement recompiled for a changed schema may have others.
  std::shared_ptr<std::vector<std::string>> names;
  std::vector<Row> rows;
  int columns = 0;
  while (s.step()) {
    if (!names) {
      columns = s.columnCount();
      names = std::make_shared<std::vector<std::string>>();
      names->reserve(static_cast<std::size_t>(columns));
      for (int i = 0; i < columns; ++i) names->push_back(s.columnName(i));
    }
    std::vector<Value> values;
    values.reserve(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i) values.emplace_back(s.column(i));
    rows.emplace_back(names, std::move(values));
  }
  return rows;
}

std::optional<Row> Connection::queryOne(std::string_view sql, const std::vector<Value>& params) {
  auto rows = query(sql, params);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

void Connection::transaction(const std::function<void()>& fn) {
  exec("BEGIN IMMEDIATE");
  try {
    fn();
  } catch (...) {
    try {
      exec("ROLLBACK");
    } catch (...) {
      // The original failure matters more than a failed rollback.
    }
    throw;
  }
  exec("COMMIT");
}

std::int64_t Connection::lastInsertRowid() const { return sqlite3_last_insert_rowid(_db); }
int Connection::changes() const { return sqlite3_changes(_db); }

std::optional<std::int64_t> asInt(const Value& v) {
  if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
  if (auto* s = std::get_if<std::string>(&v)) {
    std::int64_t parsed = 0;
    const char* end = s->data() + s->size();
    auto [stop, error] = std::from_chars(s->data(), end, parsed);
    if (error == std::errc() && stop == end && !s->empty()) return parsed;
  }
  return std::nullopt;
}

std::optional<double> asDouble(const Value& v) {
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  return std::nullopt;
}

std::optional<std::string> asText(const Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  return std::nullopt;
}

}  // namespace tovra::sqlite
