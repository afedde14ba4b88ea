// The query for the sessions whose start carries a given calendar date.
//
// A start counts by its own calendar fields: a local time by its local date, one stored in UTC by its
// UTC date, as the day views and the daily report count it.
#pragma once

#include "app/core/time/date_time.h"
#include "app/store/offline/record_query.h"

namespace tovra {

// The sessions whose start shows the calendar date of `day`'s own fields.
RecordQuery sessionsDatedOn(const DateTime& day);

}  // namespace tovra
