// A local calendar date as one number (20260615), for grouping records by day without text.
#pragma once

#include "app/core/time/date_time.h"

namespace tovra {

inline int reportDayKey(const DateTime& time) {
  const CivilFields f = time.toLocal().fields();
  return f.year * 10000 + f.month * 100 + f.day;
}

}  // namespace tovra
