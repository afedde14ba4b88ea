#include "app/services/calendar/calendar_text.h"

#include <cmath>

#include "app/core/time/date_format.h"

namespace tovra::calendar_text {

std::string formatTimeRange(const DateTime& start, const DateTime& end) {
  const DateFormat marker("a");
  const DateFormat full("jm");
  const std::string from = marker.format(start) == marker.format(end) ? DateFormat("h:mm").format(start) : full.format(start);
  return from + " \u2013 " + full.format(end);
}

std::string formatDuration(std::int64_t seconds) {
  const auto minutes = static_cast<std::int64_t>(std::floor(static_cast<double>(seconds) / 60.0 + 0.5));
  if (minutes < 60) return std::to_string(minutes) + "m";
  if (minutes % 60 == 0) return std::to_string(minutes / 60) + "h";
  return std::to_string(minutes / 60) + "h " + std::to_string(minutes % 60) + "m";
}

std::string hourLabel(int hour) {
  if (hour == 0) return "12 AM";
  if (hour < 12) return std::to_string(hour) + " AM";
  if (hour == 12) return "Noon";
  return std::to_string(hour - 12) + " PM";
}

CalendarTitle calendarTitle(CalendarViewMode mode, const DateTime& selectedDay,
                            const std::function<std::string(int week)>& weekLabel) {
  const DateTime day = selectedDay.toLocal();
  const std::string year = DateFormat("yyyy").format(day);
  switch (mode) {
    case CalendarViewMode::day:
      return {DateFormat("d MMMM ").format(day), year,
              DateFormat("EEEE").format(day) + ", " + weekLabel(calendar_dates::isoWeekNumber(day))};
    case CalendarViewMode::week:
      return {DateFormat("MMMM ").format(day), year, weekLabel(calendar_dates::isoWeekNumber(day))};
    case CalendarViewMode::month:
      return {DateFormat("MMMM ").format(day), year, ""};
    case CalendarViewMode::year:
      break;
  }
  return {year, "", ""};
}

}  // namespace tovra::calendar_text
