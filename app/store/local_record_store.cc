#include "app/store/local_record_store.h"

#include <mutex>
#include <set>
#include <stdexcept>
#include <tuple>

#include "app/core/async/main_loop.h"
#include "app/core/async/ui_thread.h"
#include "app/core/log/app_logger.h"
#include "app/store/store_transaction.h"

namespace tovra {

using namespace models;

namespace {

std::string quotedName(std::string_view name) { return "`" + std::string(name) + "`"; }

}  // namespace

AnyRecord LocalRecordStore::upsertAny(AnyRecord record) {
  return std::visit([this](auto r) -> AnyRecord { return upsert(std::move(r)); }, std::move(record));
}

AnyRecord LocalRecordStore::storeAssociated(AnyRecord record) { return upsertAny(std::move(record)); }

LocalRecordStore::ResolvingMark::ResolvingMark(LocalRecordStore& store, RecordType type, const sqlite::Row& row)
    : _store(store) {
  if (!row.has("_cask_id")) return;
  auto* key = std::get_if<std::int64_t>(&row["_cask_id"]);
  if (key && _store._resolving.insert({type, *key}).second) _key.emplace(type, *key);
}

LocalRecordStore::ResolvingMark::~ResolvingMark() {
  if (_key) _store._resolving.erase(*_key);
}

std::optional<AnyRecord> LocalRecordStore::findAssociated(RecordType type, std::int64_t caskId) {
  ReadScope scope(*this);
  const auto key = std::make_pair(type, caskId);
  if (auto cached = _associationCache.find(key); cached != _associationCache.end()) return cached->second;
  // A chain of links that comes back to a row being read: the repeated link reads as missing.
  if (_resolving.count(key)) return std::nullopt;
  std::optional<AnyRecord> found = visitRecordType(type, [&]<class R>(std::type_identity<R>) -> std::optional<AnyRecord> {
    auto record = findByCaskId<R>(caskId);
    if (!record) return std::nullopt;
    return AnyRecord(std::move(*record));
  });
  _associationCache.emplace(key, found);
  return found;
}

// Reads repeat at every refresh: a row that stays unreadable is told once per run.
void LocalRecordStore::_warnUnreadable(RecordType type, const sqlite::Row& row, const std::string& reason) {
  static std::mutex mutex;
  static std::set<std::tuple<std::string, RecordType, std::int64_t>> told;
  const std::int64_t* key = row.has("_cask_id") ? std::get_if<std::int64_t>(&row["_cask_id"]) : nullptr;
  {
    std::lock_guard lock(mutex);
    if (!told.emplace(_connection.path().string(), type, key ? *key : -1).second) return;
  }
  std::string message = "Skipped an unreadable " + std::string(recordTypeName(type)) + " row";
  auto warn = [message = std::move(message), reason] { AppLogger::warning("LocalRecordStore", message, reason); };
  // The log's sinks live on the UI thread; a read on the database's worker hands the line over.
  if (onUiThread())
    warn();
  else
    postToMain(std::move(warn));
}

void LocalRecordStore::_inTransaction(const std::function<void()>& fn) { inStoreTransaction(_connection, fn); }

std::int64_t LocalRecordStore::_writeRow(RecordType type, const LocalRow& row, std::optional<std::int64_t> key) {
  const std::string table = quotedName(adapterDescription(type).localTable);
  std::vector<sqlite::Value> values;
  values.reserve(row.size() + 1);
  for (const auto& [column, value] : row) values.push_back(value);

  if (key) {
    std::string assignments;
    for (const auto& [column, value] : row) assignments += (assignments.empty() ? "" : ", ") + quotedName(column) + " = ?";
    values.push_back(*key);
    // A key whose row is gone (the database was cleared meanwhile) must not swallow the write.
    if (_connection.execute("UPDATE " + table + " SET " + assignments + " WHERE _cask_id = ?", values) > 0) return *key;
    values.pop_back();
  }
  std::string columns;
  std::string placeholders;
  for (const auto& [column, value] : row) {
    columns += (columns.empty() ? "" : ", ") + quotedName(column);
    placeholders += placeholders.empty() ? "?" : ", ?";
  }
  _connection.execute("INSERT INTO " + table + " (" + columns + ") VALUES (" + placeholders + ")", values);
  return _connection.lastInsertRowid();
}

std::vector<sqlite::Row> LocalRecordStore::_select(RecordType type, const std::vector<FieldCondition>& where,
                                                   std::optional<int> limit) {
  const AdapterDescription& adapter = adapterDescription(type);
  std::string sql = "SELECT * FROM " + quotedName(adapter.localTable);
  std::vector<sqlite::Value> values;
  for (std::size_t i = 0; i < where.size(); ++i) {
    auto column = adapter.localColumnOf(where[i].field);
    if (!column)
      throw std::invalid_argument(std::string(adapter.localTable) + " has no local column for " + where[i].field);
    sql += i == 0 ? " WHERE " : " AND ";
    if (std::holds_alternative<std::nullptr_t>(where[i].value)) {
      sql += quotedName(*column) + " IS NULL";
    } else {
      sql += quotedName(*column) + " = ?";
      values.push_back(where[i].value);
    }
  }
  if (limit) {
    sql += " LIMIT ?";
    values.push_back(std::int64_t{*limit});
  }
  return _connection.query(sql, values);
}

std::vector<std::int64_t> LocalRecordStore::_keysOfId(RecordType type, const sqlite::Value& id) {
  std::vector<std::int64_t> keys;
  for (const auto& row : _connection.query("SELECT _cask_id FROM " + quotedName(adapterDescription(type).localTable) +
                                               " WHERE id = ?",
                                           {id}))
    if (auto key = row.getInt("_cask_id")) keys.push_back(*key);
  return keys;
}

int LocalRecordStore::_deleteRows(RecordType type, const std::vector<std::int64_t>& keys) {
  const std::string table = quotedName(adapterDescription(type).localTable);
  int deleted = 0;
  for (std::int64_t key : keys) {
    for (const AdapterDescription* other : recordAdapterDescriptions()) {
      for (const auto& field : other->localFields) {
        if (field.associated != type) continue;
        _connection.execute("UPDATE " + quotedName(other->localTable) + " SET " + quotedName(field.column) + " = NULL WHERE " +
                                quotedName(field.column) + " = ?",
                            {key});
      }
    }
    deleted += _connection.execute("DELETE FROM " + table + " WHERE _cask_id = ?", {key});
  }
  return deleted;
}

}  // namespace tovra
