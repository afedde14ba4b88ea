// The habit lists of a report's range, summed while the range's sessions are read, from the few columns
// they need: a yearly report would otherwise decode every session of the year.
//
//   auto read = [range](LocalRecordStore& store) { return sumHabits(store, range); };
//
// Sessions are taken as the store's row-by-row read of the range's window on their start (compared by
// the start's own clock reading) would take them, then as the report keeps them: by the nominal local
// time of that reading. A row the store cannot read is left out with the store's one warning; a
// category that cannot be found reads as none.
#pragma once

#include "app/services/reports/report_habits.h"
#include "app/services/reports/report_ranges.h"
#include "app/store/local_record_store.h"

namespace tovra {

HabitLists sumHabits(LocalRecordStore& store, const ReportRange& range);

}  // namespace tovra
