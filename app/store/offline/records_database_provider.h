// RecordsDatabaseProvider: the local half of the offline-first layer. Reads and writes records in the
// records database through their adapters, on the database's own worker; never touches the backend.
//
// The block aggregation writes running blocks through it directly, so they never reach the upload queue.
// Once closed, every call fails with DatabaseClosedError (callers that outlive a sign-out recognise it by
// its type).
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/sqlite/database.h"
#include "app/core/sqlite/database_closed_error.h"
#include "app/store/offline/record_query.h"
#include "app/store/local_record_store.h"

namespace tovra {

class RecordsDatabaseProvider {
 public:
  explicit RecordsDatabaseProvider(std::shared_ptr<sqlite::Database> database) : _database(std::move(database)) {}

  const std::shared_ptr<sqlite::Database>& database() const { return _database; }

  template <class R>
  Task<std::vector<R>> get(RecordQuery query = {}) {
    _requireOpen();
    auto read = [conditions = localConditions(query), limit = query.limit, within = query.within,
                 told = _told](sqlite::Connection& connection) {
      return LocalRecordStore(connection, told.get()).get<R>(conditions, limit, within);
    };
    co_return co_await _database->run(std::move(read));
  }

  // Runs fn(LocalRecordStore&) on the database's worker: several reads in one hand-off. `fn` takes its
  // inputs by value and touches no app state.
  template <class F>
  auto read(F fn) -> Task<std::invoke_result_t<F&, LocalRecordStore&>> {
    _requireOpen();
    auto job = [fn = std::move(fn), told = _told](sqlite::Connection& connection) mutable {
      LocalRecordStore store(connection, told.get());
      return fn(store);
    };
    co_return co_await _database->run(std::move(job));
  }

  // Writes the record (by id) and returns it carrying its local row key.
  template <class R>
  Task<R> upsert(R record) {
    _requireOpen();
    auto write = [record = std::move(record), told = _told](sqlite::Connection& connection) mutable {
      return LocalRecordStore(connection, told.get()).upsert(std::move(record));
    };
    co_return co_await _database->run(std::move(write));
  }

  // Writes several records in one transaction.
  template <class R>
  Task<std::vector<R>> upsertAll(std::vector<R> records) {
    _requireOpen();
    auto write = [records = std::move(records), told = _told](sqlite::Connection& connection) mutable {
      std::vector<R> stored;
      stored.reserve(records.size());
      connection.transaction([&] {
        LocalRecordStore store(connection, told.get());
        for (auto& record : records) stored.push_back(store.upsert(std::move(record)));
      });
      return stored;
    };
    co_return co_await _database->run(std::move(write));
  }

  // The number of local rows deleted.
  template <class R>
  Task<int> remove(R record) {
    _requireOpen();
    auto erase = [record = std::move(record), told = _told](sqlite::Connection& connection) {
      return LocalRecordStore(connection, told.get()).remove(record);
    };
    co_return co_await _database->run(std::move(erase));
  }

  bool isClosed() const { return _closed || _database->isClosed(); }
  // Closes the database after the work queued so far.
  Task<void> close();

 private:
  void _requireOpen() const {
    if (isClosed()) throw DatabaseClosedError();
  }
  std::shared_ptr<sqlite::Database> _database;
  // Shared with the jobs on the worker, which may outlive this object.
  std::shared_ptr<UnreadableRows> _told = std::make_shared<UnreadableRows>();
  bool _closed = false;
};

}  // namespace tovra
