// The 15-minute category aggregates of a time window, summed per local hour, user and category: what a
// report of up to two years needs, in a quarter of the records that row-by-row reading makes.
//
//   auto read = [window](sqlite::Connection& c) { LocalRecordStore store(c); return sumCategoryHours(store, window); };
//
// A sum carries no id and no local row key; its `hour` is the earliest block start summed into it, so it
// falls on the same local day and hour as every block in it (both repeated hours of a fall-back night
// read as one). Rows are taken as the store's row-by-row read of the window would take them: a block
// whose start does not read as a time is left out, and a row the store cannot read (a duration that is
// not an integer, say) is left out with the store's one warning.
#pragma once

#include <vector>

#include "app/models/hourly_category_aggregate.h"
#include "app/store/local_record_store.h"

namespace tovra {

// `window` is on the "hour" field and compares instants. Sums come in order of local hour, then user,
// then category.
std::vector<models::HourlyCategoryAggregate> sumCategoryHours(LocalRecordStore& store, const TimeCondition& window);

}  // namespace tovra
