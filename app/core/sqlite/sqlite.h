// A thin RAII layer over the SQLite C API: connections, prepared statements with bound parameters,
// rows by column name, transactions, and errors that carry SQLite's extended result code.
//
// A Connection is not thread-safe; the app keeps each one on its own serial worker (see database.h).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace tovra::sqlite {

using Blob = std::vector<std::uint8_t>;
using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string, Blob>;

class Error : public std::runtime_error {
 public:
  Error(int extendedCode, const std::string& message);
  int code() const { return _extendedCode & 0xff; }
  int extendedCode() const { return _extendedCode; }

 private:
  int _extendedCode;
};

// One result row; column names are shared by all rows of a query.
class Row {
 public:
  Row(std::shared_ptr<const std::vector<std::string>> names, std::vector<Value> values)
      : _names(std::move(names)), _values(std::move(values)) {}

  const std::vector<std::string>& names() const { return *_names; }
  const std::vector<Value>& values() const { return _values; }
  std::size_t size() const { return _values.size(); }
  // The value of a column by name; throws std::out_of_range for an unknown column.
  const Value& operator[](std::string_view column) const;
  const Value& at(std::size_t index) const { return _values.at(index); }
  bool has(std::string_view column) const { return find(column) != nullptr; }
  // The value of a column by name, or nullptr for an unknown column.
  const Value* find(std::string_view column) const;
  // The same, trying the column at `hint` first and leaving the found column's index there: the rows of
  // one query share their columns, so a reader that keeps its hints compares one name per field.
  Value* find(std::string_view column, std::size_t& hint);

  bool isNull(std::string_view column) const;
  std::optional<std::int64_t> getInt(std::string_view column) const;
  std::optional<double> getDouble(std::string_view column) const;
  std::optional<std::string> getText(std::string_view column) const;

 private:
  std::shared_ptr<const std::vector<std::string>> _names;
  std::vector<Value> _values;
};

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  // Borrows a statement kept by its connection: released (reset, bindings cleared, `inUse` lowered)
  // instead of finalized.
  Statement(sqlite3* db, sqlite3_stmt* kept, bool* inUse);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are 1-based, as in SQLite.
  Statement& bind(int index, const Value& value);
  Statement& bindAll(const std::vector<Value>& values);
  // Advances to the next row; false when done. Throws Error on failure.
  bool step();
  void reset();

  int columnCount() const;
  std::string columnName(int index) const;
  Value column(int index) const;
  // Reads without a Value, for readers of many rows: the storage class (SQLITE_INTEGER, SQLITE_TEXT, …),
  // the integer, and the text, which stays valid until the next step.
  int columnType(int index) const;
  std::int64_t columnInt(int index) const;
  std::string_view columnText(int index) const;

 private:
  sqlite3* _db;
  sqlite3_stmt* _stmt = nullptr;
  bool* _inUse = nullptr;  // set for a borrowed statement
};

enum class OpenMode { readWriteCreate, readOnly };

class Connection {
 public:
  // Opens (creating if needed, with mode 0600) the database file; ":memory:" for a private memory database.
  static Connection open(const std::filesystem::path& path, OpenMode mode = OpenMode::readWriteCreate);
  ~Connection();
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs one or more statements without parameters (schema work).
  void exec(std::string_view sql);
  Statement prepare(std::string_view sql);
  // Runs one statement with bound parameters; returns the number of changed rows.
  int execute(std::string_view sql, const std::vector<Value>& params = {});
  std::vector<Row> query(std::string_view sql, const std::vector<Value>& params = {});
  std::optional<Row> queryOne(std::string_view sql, const std::vector<Value>& params = {});

  // Runs `fn` inside BEGIN IMMEDIATE … COMMIT; rolls back and rethrows if it throws.
  void transaction(const std::function<void()>& fn);

  std::int64_t lastInsertRowid() const;
  int changes() const;
  sqlite3* handle() const { return _db; }
  const std::filesystem::path& path() const { return _path; }

 private:
  struct Kept {
    sqlite3_stmt* stmt = nullptr;
    bool inUse = false;
  };

  Connection(sqlite3* db, std::filesystem::path path) : _db(db), _path(std::move(path)) {}
  void _close() noexcept;
  // The connection's own statement for `sql`, prepared once; a fresh one when it is already in use or
  // the cache is full.
  Statement _kept(std::string_view sql);

  sqlite3* _db = nullptr;
  std::filesystem::path _path;
  // Node-based, so a borrowed statement's flag stays put while others are added.
  std::unordered_map<std::string, Kept> _statements;
};

// Helpers to read values loosely (SQLite is dynamically typed).
std::optional<std::int64_t> asInt(const Value& v);
std::optional<double> asDouble(const Value& v);
std::optional<std::string> asText(const Value& v);

}  // namespace tovra::sqlite
