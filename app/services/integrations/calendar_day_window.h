// The day window of an outside calendar read: the local midnight of the asked date and exactly 24 hours
// on, also across a clock change (the window then ends at 23:00 or 01:00), as the services ask for it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/external_calendar_event.h"

namespace tovra {

inline constexpr std::chrono::seconds kCalendarDayWindow{86'400};

// Local midnight of `date`'s year, month and day.
DateTime calendarDayStart(const DateTime& date);
// Starts before dayStart + 24 h and ends after dayStart.
bool overlapsDayWindow(const models::ExternalCalendarEvent& event, const DateTime& dayStart);
// "2024-03-09T23:00:00.000Z": the instant in UTC with milliseconds, as the calendar queries take it.
std::string utcQueryTime(const DateTime& time);
void sortByStart(std::vector<models::ExternalCalendarEvent>& events);

}  // namespace tovra
