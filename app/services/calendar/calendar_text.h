// The calendar screen's texts that are not translated: dates and times with US-English conventions
// (English names, a 12-hour clock) and durations.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/core/time/date_time.h"
#include "app/services/calendar/calendar_dates.h"

namespace tovra::calendar_text {

// "9:00 – 10:30 AM"; the start keeps its marker only when it differs from the end's
// ("11:30 AM – 1:00 PM").
std::string formatTimeRange(const DateTime& start, const DateTime& end);
// Whole minutes (halves up): "45m", "2h", "1h 5m".
std::string formatDuration(std::int64_t seconds);
// "12 AM", "1 AM" … "11 AM", "Noon", "1 PM" … "11 PM".
std::string hourLabel(int hour);

// The header's title: a bold main part, a light second part beside it and a small line below (empty
// when there is none).
struct CalendarTitle {
  std::string main;
  std::string second;
  std::string below;
  friend bool operator==(const CalendarTitle&, const CalendarTitle&) = default;
};
// `weekLabel` gives the translated "Week N" text.
CalendarTitle calendarTitle(CalendarViewMode mode, const DateTime& selectedDay,
                            const std::function<std::string(int week)>& weekLabel);

}  // namespace tovra::calendar_text
