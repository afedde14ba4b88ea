// Database: one SQLite file owned by one serial worker thread. The connection never leaves that thread;
// the UI thread awaits work on it:
//
//   auto insert = [name](sqlite::Connection& c) { return c.execute("INSERT INTO t(name) VALUES (?)", {name}); };
//   int changed = co_await db->run(std::move(insert));
//
// (Name lambdas with captures before the co_await: see app/core/async/worker.h.)
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "app/core/async/task.h"
#include "app/core/async/worker.h"
#include "app/core/sqlite/sqlite.h"

namespace tovra::sqlite {

class Database {
 public:
  // Opens the file (created 0600 if missing) on a new worker named after it. Throws sqlite::Error.
  static Task<std::shared_ptr<Database>> open(std::filesystem::path path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs fn(Connection&) on the worker; the result or exception comes back on the UI thread.
  // After close() it throws sqlite::Error(SQLITE_MISUSE).
  template <typename F>
  auto run(F fn) {
    auto job = [state = _state, fn = std::move(fn)]() mutable {
      if (!state->connection) throw Error(SQLITE_MISUSE, "database is closed");
      return fn(*state->connection);
    };
    return runOn(*_executor, std::move(job));
  }

  // Closes the connection after the work queued so far. Further run() calls fail.
  Task<void> close();
  bool isClosed() const { return _closed; }
  const std::filesystem::path& path() const { return _path; }

 private:
  struct State {
    std::optional<Connection> connection;  // worker thread only
  };
  Database(std::filesystem::path path, std::unique_ptr<SerialExecutor> executor, std::shared_ptr<State> state);

  std::filesystem::path _path;
  std::unique_ptr<SerialExecutor> _executor;
  std::shared_ptr<State> _state;
  bool _closed = false;
};

}  // namespace tovra::sqlite
