// saveBlockAggregates: brings the stored rows of one aggregate type in line with freshly computed ones,
// writing only what changed.
//
//   co_await saveBlockAggregates<HourlyAppAggregate>(repository, preferences, synced, rows.blockTotals,
//                                                    std::move(stored), std::move(rows.appRows), functions);
//
// Rows of a block still running go to the local database only. Rows of ended blocks go through the
// repository's upsert, and again later only when their values change or their key has dropped out of
// the synced hours. A stored value is lowered, or a stored row deleted, only when the block's fresh total
// is not less than its stored total, or when the row belongs to a session the caller has just deleted:
// sessions missing on this device never eat time another device uploaded. A failed upsert keeps the
// row locally; a failed delete is logged; neither stops the save. Other failures propagate.
//
// A row is written under the id its key names (block_row_ids.h). Stored rows of the same key under other
// ids (a seeded day, a doubled one) count once, by their largest value, and go once a row under that id
// holds the key: after it, and through the repository when their block has ended, so a backend copy
// leaves by the upload queue. A larger stored value that may not be lowered stays: as it is, under its
// own id, when it is the key's one row; else its value moves under our id and the others go.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/time/date_time.h"
#include "app/models/hourly_app_aggregate.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/models/hourly_project_aggregate.h"
#include "app/services/aggregation/synced_hours.h"
#include "app/services/sessions/block_rows.h"

namespace tovra {

class AppRepository;
class PreferencesStore;

// How one aggregate type is compared and keyed.
template <class R>
struct RowFunctions {
  std::function<DateTime(const R&)> hourOf;
  std::function<std::string(const R&)> rowKeyOf;  // what rows are matched and recorded in the synced hours by
  std::function<std::int64_t(const R&)> secondsOf;
  std::function<bool(const R& fresh, const R& stored)> sameValues;
  std::function<bool(const R&)> wasRemoved;  // whether a deleted session fed the row; may be empty
};

struct SaveCounts {
  int local = 0;
  int upserted = 0;
  int deleted = 0;
  int kept = 0;
};

// `stored` are the user's rows of the covered blocks; `blockTotals` the fresh seconds per block; `synced`
// the rebuilds' synced hours, which must outlive the call.
template <class R>
Task<SaveCounts> saveBlockAggregates(std::shared_ptr<AppRepository> repository, PreferencesStore* preferences,
                                     SyncedHours* synced, BlockTotals blockTotals, std::vector<R> stored, std::vector<FreshRow<R>> freshRows,
                                     RowFunctions<R> fns);

extern template Task<SaveCounts> saveBlockAggregates<models::HourlyCategoryAggregate>(
    std::shared_ptr<AppRepository>, PreferencesStore*, SyncedHours*, BlockTotals, std::vector<models::HourlyCategoryAggregate>,
    std::vector<FreshRow<models::HourlyCategoryAggregate>>, RowFunctions<models::HourlyCategoryAggregate>);
extern template Task<SaveCounts> saveBlockAggregates<models::HourlyAppAggregate>(
    std::shared_ptr<AppRepository>, PreferencesStore*, SyncedHours*, BlockTotals, std::vector<models::HourlyAppAggregate>,
    std::vector<FreshRow<models::HourlyAppAggregate>>, RowFunctions<models::HourlyAppAggregate>);
extern template Task<SaveCounts> saveBlockAggregates<models::HourlyProjectAggregate>(
    std::shared_ptr<AppRepository>, PreferencesStore*, SyncedHours*, BlockTotals, std::vector<models::HourlyProjectAggregate>,
    std::vector<FreshRow<models::HourlyProjectAggregate>>, RowFunctions<models::HourlyProjectAggregate>);

}  // namespace tovra
