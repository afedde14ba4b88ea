#include "app/models/external_calendar_event.h"

namespace tovra::models {

bool ExternalCalendarEvent::overlapsDay(const DateTime& day) const {
  const CivilFields f = day.toLocal().fields();
  const DateTime midnight = DateTime::local(f.year, f.month, f.day);
  // The next midnight, not 24 hours on: a day with a clock change is 23 or 25 hours long.
  return start < midnight.addDays(1) && end > midnight;
}

}  // namespace tovra::models
