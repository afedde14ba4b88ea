#include "app/models/external_calendar_event.h"

namespace tovra::models {

bool ExternalCalendarEvent::overlapsDay(const DateTime& day) const {
  // The next midnight, not 24 hours on: a day with a clock change is 23 or 25 hours long.
  return start < day.startOfNextLocalDay() && end > day.startOfLocalDay();
}

}  // namespace tovra::models
