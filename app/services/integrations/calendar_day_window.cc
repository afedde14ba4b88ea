#include "app/services/integrations/calendar_day_window.h"

#include <algorithm>

namespace tovra {

DateTime calendarDayStart(const DateTime& date) { return date.toLocal().startOfLocalDay(); }

DateTime calendarDayEnd(const DateTime& dayStart) { return dayStart.startOfNextLocalDay(); }

bool overlapsDayWindow(const models::ExternalCalendarEvent& event, const DateTime& dayStart) {
  return event.start < calendarDayEnd(dayStart) && event.end > dayStart;
}

std::string utcQueryTime(const DateTime& time) {
  // toIso8601String of a UTC value ends in "Z"; the queries want exactly three fraction digits.
  const CivilFields f = time.toUtc().fields();
  char out[32];
  std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", f.year, f.month, f.day, f.hour, f.minute,
                f.second, f.millisecond);
  return out;
}

void sortByStart(std::vector<models::ExternalCalendarEvent>& events) {
  std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
}

}  // namespace tovra
