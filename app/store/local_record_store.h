// LocalRecordStore: reads and writes records in the local records database through their adapters.
//
// It works on a Connection, so it lives inside one db->run job on the records database's worker and
// never leaves it:
//
//   auto write = [task](sqlite::Connection& c) { return LocalRecordStore(c).upsert(task); };
//   Task stored = co_await db->run(std::move(write));
//
// Writing finds the row by `id` first, so writing a record twice leaves one row; a daily summary also
// replaces any other of its user and day (the backend keeps one a day; a copy of the day under another
// id, as an older seeding left, would count the day twice). Associated records
// without a local row key are written before the record, in the same transaction. Deleting a record
// first clears every association column that still names its row, so a deleted source task or project
// reads as a missing link instead of failing on a foreign key (or, where no REFERENCES guards the column,
// instead of pointing at whatever row reuses the key later).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/core/sqlite/sqlite.h"
#include "app/core/time/date_time.h"
#include "app/models/record_adapter.h"
#include "app/store/unreadable_rows.h"

namespace tovra {

// One equality condition of a local query, on a record field (not a column): {"urlDomain", "github.com"}.
// "_cask_id" names the local row key; an association field takes the associated row's key.
struct FieldCondition {
  std::string field;
  sqlite::Value value;
};

// A half-open window on a time field of a local query: from <= value < to, an absent side unbounded; a
// row whose field is empty never matches. Of several windows, the first is the one an index may serve,
// so it should be the narrowest.
struct TimeCondition {
  // instant: the moments compare. wallClock: the clock readings compare as written, a local time by its
  // local reading and a UTC time by its UTC one (what a time's own calendar fields show).
  enum class Compare { instant, wallClock };

  std::string field;
  std::optional<DateTime> from;
  std::optional<DateTime> to;
  Compare compare = Compare::instant;

  bool holds(const std::optional<DateTime>& value) const;
  // The window as bounds on the stored text, wide enough for every stored form of a matching time: a
  // superset for an index to narrow, to be checked exactly with holds(). None for an open side.
  std::optional<std::string> lowerText() const;
  std::optional<std::string> upperText() const;
  // Those bounds as SQL on `column` ("column >= ? AND column < ?", empty when both sides are open), their
  // values appended to `values`.
  std::string textBoundsSql(const std::string& column, std::vector<sqlite::Value>& values) const;
};

class LocalRecordStore final : public models::LocalAssociations {
 public:
  // `told`: the database's rows told unreadable so far, which must outlive the store; without it the
  // store keeps its own.
  explicit LocalRecordStore(sqlite::Connection& connection, UnreadableRows* told = nullptr)
      : _connection(connection), _told(told ? told : &_ownTold) {}
  LocalRecordStore(const LocalRecordStore&) = delete;
  LocalRecordStore& operator=(const LocalRecordStore&) = delete;

  // Writes the record: the row holding its id is updated, else the row of its own local row key, else a
  // row is inserted. Returns the record carrying its local row key (and its associations theirs).
  template <class R>
  R upsert(R record);
  models::AnyRecord upsertAny(models::AnyRecord record);

  // The records whose fields equal the values given and whose time fields lie in the windows given
  // (all conditions must hold), at most `limit`. Throws std::invalid_argument for a field that has no
  // local column. A row that cannot be read (a rule whose category was deleted) is left out and kept,
  // with one warning per row per run.
  template <class R>
  std::vector<R> get(const std::vector<FieldCondition>& where = {}, std::optional<int> limit = std::nullopt,
                     const std::vector<TimeCondition>& within = {});

  template <class R>
  std::optional<R> findByCaskId(std::int64_t caskId);

  // For readers of their own (sums) that keep the store's association and warning rules.
  sqlite::Connection& connection() { return _connection; }

  // Deletes the rows holding the record's id (the row of its local row key when it has no id), after
  // clearing the association columns that name them. Returns the number of rows deleted.
  template <class R>
  int remove(const R& record);

  // LocalAssociations
  std::shared_ptr<const models::AnyRecord> findAssociated(models::RecordType type, std::int64_t caskId) override;
  models::AnyRecord storeAssociated(models::AnyRecord record) override;

 private:
  // Keeps associated records read during one top-level read, and breaks cycles of links.
  class ReadScope {
   public:
    explicit ReadScope(LocalRecordStore& store) : _store(store) { ++_store._readDepth; }
    ~ReadScope() {
      if (--_store._readDepth == 0) _store._associationCache.clear();
    }

   private:
    LocalRecordStore& _store;
  };

  class ResolvingMark {
   public:
    ResolvingMark(LocalRecordStore& store, models::RecordType type, const sqlite::Row& row);
    ~ResolvingMark();

   private:
    LocalRecordStore& _store;
    std::optional<std::pair<models::RecordType, std::int64_t>> _key;
  };

  void _dropOtherSummariesOfDay(const models::DailySummary& kept);
  std::int64_t _writeRow(models::RecordType type, const models::LocalRow& row, std::optional<std::int64_t> key);
  std::vector<sqlite::Row> _select(models::RecordType type, const std::vector<FieldCondition>& where,
                                   std::optional<int> limit, const std::vector<TimeCondition>& within);
  int _deleteRows(models::RecordType type, const std::vector<std::int64_t>& keys);
  std::vector<std::int64_t> _keysOfId(models::RecordType type, const sqlite::Value& id);
  void _inTransaction(const std::function<void()>& fn);
  void _warnUnreadable(models::RecordType type, const sqlite::Row& row, const std::string& reason);

  sqlite::Connection& _connection;
  UnreadableRows _ownTold;
  UnreadableRows* _told;
  int _readDepth = 0;
  std::map<std::pair<models::RecordType, std::int64_t>, std::shared_ptr<const models::AnyRecord>> _associationCache;
  std::set<std::pair<models::RecordType, std::int64_t>> _resolving;
};

template <class R>
R LocalRecordStore::upsert(R record) {
  _inTransaction([&] {
    models::LocalRow row = models::RecordAdapter<R>::toLocalRow(record, *this);
    std::optional<std::int64_t> key = models::RecordAdapter<R>::localRowKeyById(_connection, record);
    if (!key) key = record.caskId;
    record.caskId = _writeRow(models::recordTypeOf<R>(), row, key);
    if constexpr (std::is_same_v<R, models::DailySummary>) _dropOtherSummariesOfDay(record);
  });
  return record;
}

template <class R>
std::vector<R> LocalRecordStore::get(const std::vector<FieldCondition>& where, std::optional<int> limit,
                                     const std::vector<TimeCondition>& within) {
  ReadScope scope(*this);
  std::vector<R> records;
  std::vector<sqlite::Row> rows = _select(models::recordTypeOf<R>(), where, limit, within);
  records.reserve(rows.size());
  for (auto& row : rows) {
    // While a row is read, a chain of links that comes back to it ends there.
    ResolvingMark mark(*this, models::recordTypeOf<R>(), row);
    try {
      records.push_back(models::RecordAdapter<R>::fromLocalRow(row, *this));
    } catch (const models::RecordReadError& e) {
      _warnUnreadable(models::recordTypeOf<R>(), row, e.what());
    }
  }
  return records;
}

template <class R>
std::optional<R> LocalRecordStore::findByCaskId(std::int64_t caskId) {
  auto found = get<R>({{"_cask_id", caskId}}, 1);
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

template <class R>
int LocalRecordStore::remove(const R& record) {
  int deleted = 0;
  _inTransaction([&] {
    std::vector<std::int64_t> keys;
    if (record.id)
      keys = _keysOfId(models::recordTypeOf<R>(), *record.id);
    else if (record.caskId)
      keys = {*record.caskId};
    deleted = _deleteRows(models::recordTypeOf<R>(), keys);
  });
  return deleted;
}

}  // namespace tovra
