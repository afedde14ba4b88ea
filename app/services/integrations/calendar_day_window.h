// The day window of an outside calendar read: from the local midnight of the asked date to the next
// local midnight, so a day the clocks change on is read for its 23 or 25 hours and nothing of it is
// left out or taken from the next day.
#pragma once

#include <string>
#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/external_calendar_event.h"

namespace tovra {

// Local midnight of `date`'s year, month and day.
DateTime calendarDayStart(const DateTime& date);
// The next local midnight after dayStart.
DateTime calendarDayEnd(const DateTime& dayStart);
// Starts before calendarDayEnd(dayStart) and ends after dayStart.
bool overlapsDayWindow(const models::ExternalCalendarEvent& event, const DateTime& dayStart);
// "2024-03-09T23:00:00.000Z": the instant in UTC with milliseconds, as the calendar queries take it.
std::string utcQueryTime(const DateTime& time);
void sortByStart(std::vector<models::ExternalCalendarEvent>& events);

}  // namespace tovra
