#include "app/store/local_record_store.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "app/core/async/main_loop.h"
#include "app/core/async/ui_thread.h"
#include "app/core/log/app_logger.h"
#include "app/store/store_transaction.h"

namespace tovra {

using namespace models;

namespace {

std::string quotedName(std::string_view name) { return "`" + std::string(name) + "`"; }

// Times are stored as ISO text, in local wall-clock form or in UTC ("…Z"), so the text order follows
// the wall clocks, and the instants only roughly. The SQL bounds are widened so that the index narrows
// the rows to a superset, and each row is then compared exactly. For an instant, a local reading strays
// from the instant by the zone's offset: within a day of the bound that is the offset at either end (no
// zone changes twice in a day), and farther away the distance outweighs any offset (−12 h … +14 h). The
// second on each side keeps a UTC text ("…000Z") off a bound that agrees with it to the millisecond.
constexpr std::int64_t kNearBound = std::int64_t{26} * 3600 * 1'000'000;
constexpr std::int64_t kTextSlack = 1'000'000;
constexpr auto kWallClockMargin = std::chrono::minutes(1);

std::int64_t localOffsetAt(std::int64_t micros) {
  return DateTime::fromMicrosecondsSinceEpoch(micros, false).timeZoneOffset().count();
}

// The clock reading of `time` as written, counted as if it were UTC.
std::int64_t wallClockMicros(const DateTime& time) {
  if (time.isUtc()) return time.microsecondsSinceEpoch();
  return time.microsecondsSinceEpoch() + time.timeZoneOffset().count();
}

std::int64_t compared(const DateTime& time, TimeCondition::Compare compare) {
  return compare == TimeCondition::Compare::wallClock ? wallClockMicros(time) : time.microsecondsSinceEpoch();
}

// A bound as stored text, without a zone so that local and UTC texts of the same reading both compare.
std::string textBound(std::int64_t wallMicros) {
  std::string text = DateTime::fromMicrosecondsSinceEpoch(wallMicros, true).toIso8601String();
  if (!text.empty() && text.back() == 'Z') text.pop_back();
  return text;
}

std::string lowerBoundText(const DateTime& bound, TimeCondition::Compare compare) {
  if (compare == TimeCondition::Compare::wallClock)
    return textBound(wallClockMicros(bound) - DateTime::Duration(kWallClockMargin).count());
  const std::int64_t at = bound.microsecondsSinceEpoch();
  const std::int64_t behind = std::min<std::int64_t>({0, localOffsetAt(at), localOffsetAt(at + kNearBound)});
  return textBound(at + behind - kTextSlack);
}

std::string upperBoundText(const DateTime& bound, TimeCondition::Compare compare) {
  if (compare == TimeCondition::Compare::wallClock)
    return textBound(wallClockMicros(bound) + DateTime::Duration(kWallClockMargin).count());
  const std::int64_t at = bound.microsecondsSinceEpoch();
  const std::int64_t ahead = std::max<std::int64_t>({0, localOffsetAt(at), localOffsetAt(at - kNearBound)});
  return textBound(at + ahead + kTextSlack);
}

std::optional<DateTime> storedTime(const sqlite::Value& value) {
  auto* text = std::get_if<std::string>(&value);
  if (!text) return std::nullopt;
  return DateTime::tryParse(*text);
}

}  // namespace

bool TimeCondition::holds(const std::optional<DateTime>& value) const {
  if (!value) return false;
  const std::int64_t at = compared(*value, compare);
  if (from && at < compared(*from, compare)) return false;
  if (to && at >= compared(*to, compare)) return false;
  return true;
}

std::optional<std::string> TimeCondition::lowerText() const {
  if (!from) return std::nullopt;
  return lowerBoundText(*from, compare);
}

std::optional<std::string> TimeCondition::upperText() const {
  if (!to) return std::nullopt;
  return upperBoundText(*to, compare);
}

std::string TimeCondition::textBoundsSql(const std::string& column, std::vector<sqlite::Value>& values) const {
  std::string sql;
  if (auto lower = lowerText()) {
    sql = column + " >= ?";
    values.emplace_back(std::move(*lower));
  }
  if (auto upper = upperText()) {
    sql += (sql.empty() ? "" : " AND ") + column + " < ?";
    values.emplace_back(std::move(*upper));
  }
  return sql;
}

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

std::shared_ptr<const AnyRecord> LocalRecordStore::findAssociated(RecordType type, std::int64_t caskId) {
  ReadScope scope(*this);
  const auto key = std::make_pair(type, caskId);
  if (auto cached = _associationCache.find(key); cached != _associationCache.end()) return cached->second;
  // A chain of links that comes back to a row being read: the repeated link reads as missing.
  if (_resolving.count(key)) return nullptr;
  std::shared_ptr<const AnyRecord> found =
      visitRecordType(type, [&]<class R>(std::type_identity<R>) -> std::shared_ptr<const AnyRecord> {
        auto record = findByCaskId<R>(caskId);
        if (!record) return nullptr;
        return std::make_shared<const AnyRecord>(std::move(*record));
      });
  _associationCache.emplace(key, found);
  return found;
}

// Reads repeat at every refresh: a row that stays unreadable is told once per run.
void LocalRecordStore::_warnUnreadable(RecordType type, const sqlite::Row& row, const std::string& reason) {
  const std::int64_t* key = row.has("_cask_id") ? std::get_if<std::int64_t>(&row["_cask_id"]) : nullptr;
  if (!_told->firstTime(type, key ? *key : -1)) return;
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

void LocalRecordStore::_dropOtherSummariesOfDay(const models::DailySummary& kept) {
  const CivilFields day = kept.date.fields();
  const DateTime midnight = DateTime::local(day.year, day.month, day.day);
  const TimeCondition sameDay{.field = "date", .from = midnight, .to = midnight.addDays(1), .compare = TimeCondition::Compare::wallClock};
  const sqlite::Value user = kept.userId ? sqlite::Value(*kept.userId) : sqlite::Value(nullptr);
  std::vector<std::int64_t> others;
  for (const sqlite::Row& row : _select(RecordType::DailySummary, {{"userId", user}}, std::nullopt, {sameDay})) {
    const std::optional<std::int64_t> key = row.getInt("_cask_id");
    if (key && key != kept.caskId) others.push_back(*key);
  }
  _deleteRows(RecordType::DailySummary, others);
}

std::vector<sqlite::Row> LocalRecordStore::_select(RecordType type, const std::vector<FieldCondition>& where,
                                                   std::optional<int> limit, const std::vector<TimeCondition>& within) {
  const AdapterDescription& adapter = adapterDescription(type);
  std::string sql = "SELECT * FROM " + quotedName(adapter.localTable);
  std::vector<sqlite::Value> values;
  auto columnOf = [&](const std::string& field) {
    auto column = adapter.localColumnOf(field);
    if (!column) throw std::invalid_argument(std::string(adapter.localTable) + " has no local column for " + field);
    return quotedName(*column);
  };
  bool first = true;
  auto clause = [&] {
    sql += first ? " WHERE " : " AND ";
    first = false;
  };
  for (const FieldCondition& condition : where) {
    const std::string column = columnOf(condition.field);
    clause();
    if (std::holds_alternative<std::nullptr_t>(condition.value)) {
      sql += column + " IS NULL";
    } else {
      sql += column + " = ?";
      values.push_back(condition.value);
    }
  }
  std::vector<std::string> windowColumns;
  for (const TimeCondition& window : within) {
    // "+" keeps the index off every window but the first: left to itself SQLite may walk a wide one.
    const std::string column = (windowColumns.empty() ? "" : "+") + columnOf(window.field);
    windowColumns.emplace_back(*adapter.localColumnOf(window.field));
    std::string range = window.textBoundsSql(column, values);
    if (range.empty()) range = column + " IS NOT NULL";
    clause();
    sql += "(" + range + ")";
  }
  // With windows the limit counts only the rows that pass the exact comparison below.
  if (limit && within.empty()) {
    sql += " ORDER BY _cask_id LIMIT ?";
    values.push_back(std::int64_t{*limit});
  }
  std::vector<sqlite::Row> rows = _connection.query(sql, values);
  // Store order, whichever index served the conditions; sorted here, as SQLite would sort whole rows.
  std::size_t keyHint = 0;
  auto key = [&keyHint](sqlite::Row& row) {
    const sqlite::Value* value = row.find("_cask_id", keyHint);
    return value ? sqlite::asInt(*value).value_or(0) : 0;
  };
  if (!std::is_sorted(rows.begin(), rows.end(), [&](auto& a, auto& b) { return key(a) < key(b); })) {
    std::vector<std::pair<std::int64_t, std::size_t>> order;
    order.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) order.emplace_back(key(rows[i]), i);
    std::sort(order.begin(), order.end());
    std::vector<sqlite::Row> sorted;
    sorted.reserve(rows.size());
    for (const auto& [k, i] : order) sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
  }
  if (within.empty()) return rows;
  std::vector<sqlite::Row> kept;
  kept.reserve(rows.size());
  std::vector<std::size_t> windowHints(within.size(), 0);
  for (sqlite::Row& row : rows) {
    if (limit && static_cast<int>(kept.size()) >= *limit) break;
    bool holds = true;
    for (std::size_t i = 0; holds && i < within.size(); ++i) {
      const sqlite::Value* stored = row.find(windowColumns[i], windowHints[i]);
      holds = stored && within[i].holds(storedTime(*stored));
    }
    if (holds) kept.push_back(std::move(row));
  }
  return kept;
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
