#include "app/services/aggregation/save_block_aggregates.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <unordered_map>
#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/async/scheduler.h"
#include "app/core/log/log_failure.h"
#include "app/models/any_record.h"
#include "app/platform/crash/crash_reporter.h"
#include "app/services/aggregation/synced_hours.h"
#include "app/services/sessions/align_to_interval.h"
#include "app/services/sessions/block_row_ids.h"
#include "app/store/app_repository.h"

namespace tovra {
namespace {

constexpr const char* kTag = "AggregationService";

// Writes the synced hours once at the end of a save, also of one that fails half-way.
class SyncedHoursWriter {
 public:
  SyncedHoursWriter(SyncedHours& synced, PreferencesStore& preferences) : _synced(synced), _preferences(preferences) {}
  ~SyncedHoursWriter() { _synced.writeIfChanged(_preferences); }
  SyncedHoursWriter(const SyncedHoursWriter&) = delete;
  SyncedHoursWriter& operator=(const SyncedHoursWriter&) = delete;

 private:
  SyncedHours& _synced;
  PreferencesStore& _preferences;
};

// Hands a row of an ended block to the repository's upsert and records its key. A failed upsert still
// keeps the row on the device; its key is not recorded, so a later rebuild tries again.
template <class R>
Task<void> upsertSynced(std::shared_ptr<AppRepository> repository, SyncedHours* synced, R row, std::string key) {
  Captured<R> upserted = co_await captureFailure(repository->upsert<R>(row));
  if (!upserted.failure) {
    synced->mark(key);
    co_return;
  }
  logFailure(kTag, "Failed to upsert aggregate", upserted.failure);
  co_await repository->localDatabase().upsert<R>(std::move(row));
}

// Writes a row under `id`: to the device alone while its block runs, else through the repository.
template <class R>
Task<void> writeUnderId(std::shared_ptr<AppRepository> repository, SyncedHours* synced, R row, std::string id,
                        std::string key, bool blockEnded) {
  row.id = std::move(id);
  if (blockEnded)
    co_await upsertSynced<R>(std::move(repository), synced, std::move(row), std::move(key));
  else
    co_await repository->localDatabase().upsert<R>(std::move(row));
}

// Deletes a stored row: through the repository once its block has ended, else on the device only.
template <class R>
Task<void> removeRow(std::shared_ptr<AppRepository> repository, R row, bool blockEnded) {
  if (blockEnded)
    co_await repository->remove<R>(std::move(row));
  else
    co_await repository->localDatabase().remove<R>(std::move(row));
}

}  // namespace

template <class R>
Task<SaveCounts> saveBlockAggregates(std::shared_ptr<AppRepository> repository, PreferencesStore* preferences,
                                     SyncedHours* syncedHours, BlockTotals blockTotals, std::vector<R> stored,
                                     std::vector<FreshRow<R>> freshRows, RowFunctions<R> fns) {
  SyncedHoursWriter syncedWriter(*syncedHours, *preferences);
  const SyncedHours& synced = *syncedHours;
  const DateTime now = DateTime::fromMicrosecondsSinceEpoch(Scheduler::current().nowMicros(), true);
  auto hasBlockEnded = [&](const R& row) { return now >= fns.hourOf(row).toUtc() + kBlockLength; };

  // Rows of one key under several ids (a row some other writer stored under an id of its own, beside
  // ours) hold the same time, once.
  std::unordered_map<std::string, std::vector<std::size_t>> storedByKey;  // row key -> indices into `stored`
  for (std::size_t i = 0; i < stored.size(); ++i) storedByKey[fns.rowKeyOf(stored[i])].push_back(i);
  BlockTotals storedTotals;
  for (const auto& [key, indices] : storedByKey) {
    std::int64_t most = 0;
    for (std::size_t i : indices) most = std::max(most, fns.secondsOf(stored[i]));
    storedTotals[fns.hourOf(stored[indices.front()]).microsecondsSinceEpoch()] += most;
  }

  // A stored value may go down only when the block's fresh time is not less than what is stored there
  // (time moved between keys), or when the row belongs to a session the caller deleted.
  auto canReduce = [&](const R& row) {
    const std::int64_t block = fns.hourOf(row).microsecondsSinceEpoch();
    const auto total = blockTotals.find(block);
    const std::int64_t fresh = total == blockTotals.end() ? 0 : total->second;
    if (fresh >= storedTotals[block]) return true;
    return fns.wasRemoved ? fns.wasRemoved(row) : false;
  };

  SaveCounts counts;
  std::vector<R> replaced;  // stored rows whose key a row under our id holds now
  for (FreshRow<R>& fresh : freshRows) {
    R& row = fresh.row;
    const std::string key = fns.rowKeyOf(row);
    // The id is a SHA-1: computed for rows that are written or whose key is stored more than once.
    std::optional<std::string> ourId;
    auto idOf = [&]() -> const std::string& {
      if (!ourId) ourId = blockRowId(fresh.idName);
      return *ourId;
    };
    // The fresh row is compared with the largest stored row of its key (on a tie ours, else the later
    // one): a smaller row under our id must not let a larger one that may not be lowered go.
    const R* existing = nullptr;
    bool oursStored = false;  // the key is doubled and one of its rows is under our id
    std::vector<const R*> others;
    if (auto found = storedByKey.find(key); found != storedByKey.end()) {
      for (std::size_t i : found->second) {
        const R& candidate = stored[i];
        const bool ours = found->second.size() > 1 && candidate.id == idOf();
        oursStored = oursStored || ours;
        if (!existing || fns.secondsOf(candidate) > fns.secondsOf(*existing) ||
            (fns.secondsOf(candidate) == fns.secondsOf(*existing) && (ours || existing->id != ourId)))
          existing = &candidate;
      }
      for (std::size_t i : found->second)
        if (&stored[i] != existing) others.push_back(&stored[i]);
      storedByKey.erase(found);
    }
    const bool ended = hasBlockEnded(row);
    // A doubled key whose largest value another id holds moves under our id with that value, so that
    // the others can go.
    const bool moveUnderOurs = oursStored && existing->id != ourId;
    std::optional<R> toWrite;
    if (!existing || !fns.sameValues(row, *existing)) {
      if (existing && fns.secondsOf(row) <= fns.secondsOf(*existing) && !canReduce(*existing)) {
        ++counts.kept;
        if (moveUnderOurs) toWrite = *existing;
      } else {
        toWrite = std::move(row);
      }
    } else if ((ended && !synced.contains(key)) || moveUnderOurs) {
      toWrite = std::move(row);
    }
    const bool written = toWrite.has_value();
    if (written) {
      co_await writeUnderId<R>(repository, syncedHours, std::move(*toWrite), idOf(), key, ended);
      ++(ended ? counts.upserted : counts.local);
    }
    // Once a row under our id holds the key, the rows of that key under other ids go; ours was written
    // over in place.
    if (written && existing && existing->id != ourId) others.push_back(existing);
    if (written || (existing && ourId && existing->id == ourId))
      for (const R* other : others)
        if (other->id != ourId) replaced.push_back(*other);
  }

  // Stored rows that no fresh row replaced.
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const R& row = stored[i];
    if (!storedByKey.contains(fns.rowKeyOf(row))) continue;
    if (!canReduce(row)) {
      ++counts.kept;
      continue;
    }
    std::exception_ptr failure = co_await captureFailure(removeRow<R>(repository, row, hasBlockEnded(row)));
    if (failure)
      logFailure(kTag, "Failed to delete aggregate", failure);
    else
      ++counts.deleted;
  }

  // After the rows that replace them: an ended block's row goes from the backend too, by the upload queue
  // and after our row, so the backend never holds the key under neither id.
  for (R& row : replaced) {
    const bool ended = hasBlockEnded(row);
    std::exception_ptr failure = co_await captureFailure(removeRow<R>(repository, std::move(row), ended));
    if (failure)
      logFailure(kTag, "Failed to delete a replaced aggregate", failure);
    else
      ++counts.deleted;
  }

  CrashReporter::logBreadcrumb(std::string(kTag) + ": saved " +
                               std::string(models::recordTypeName(models::recordTypeOf<R>())) + " blocks (" +
                               std::to_string(counts.local) + " local, " + std::to_string(counts.upserted) +
                               " upserted, " + std::to_string(counts.deleted) + " deleted, " +
                               std::to_string(counts.kept) + " kept)");
  co_return counts;
}

template Task<SaveCounts> saveBlockAggregates<models::HourlyCategoryAggregate>(
    std::shared_ptr<AppRepository>, PreferencesStore*, SyncedHours*, BlockTotals, std::vector<models::HourlyCategoryAggregate>,
    std::vector<FreshRow<models::HourlyCategoryAggregate>>, RowFunctions<models::HourlyCategoryAggregate>);
template Task<SaveCounts> saveBlockAggregates<models::HourlyAppAggregate>(
    std::shared_ptr<AppRepository>, PreferencesStore*, SyncedHours*, BlockTotals, std::vector<models::HourlyAppAggregate>,
    std::vector<FreshRow<models::HourlyAppAggregate>>, RowFunctions<models::HourlyAppAggregate>);
template Task<SaveCounts> saveBlockAggregates<models::HourlyProjectAggregate>(
    std::shared_ptr<AppRepository>, PreferencesStore*, SyncedHours*, BlockTotals, std::vector<models::HourlyProjectAggregate>,
    std::vector<FreshRow<models::HourlyProjectAggregate>>, RowFunctions<models::HourlyProjectAggregate>);

}  // namespace tovra
