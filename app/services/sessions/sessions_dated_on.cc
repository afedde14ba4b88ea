#include "app/services/sessions/sessions_dated_on.h"

#include <chrono>

namespace tovra {

RecordQuery sessionsDatedOn(const DateTime& day) {
  const CivilFields date = day.fields();
  // Midnight of the date read off a clock: a UTC value's reading is its instant.
  const DateTime midnight = DateTime::utc(date.year, date.month, date.day);
  RecordQuery query;
  query.withinTime({.field = "startTime",
                    .from = midnight,
                    .to = midnight + std::chrono::hours(24),
                    .compare = TimeCondition::Compare::wallClock});
  return query;
}

}  // namespace tovra
