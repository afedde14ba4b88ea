// The calendar screen's dates: its view modes, the days each mode shows, the period steps and the
// header's week number. Days are calendar days at local midnight (a day with a clock change is 23 or
// 25 hours long); the screen's weeks start on Sunday, the week number is the ISO 8601 one.
#pragma once

#include <vector>

#include "app/core/time/date_time.h"

namespace tovra {

enum class CalendarViewMode { day, week, month, year };

namespace calendar_dates {

// The Sunday on or before `day`'s calendar day, at local midnight.
DateTime weekStart(const DateTime& day);
// Day: the day alone; week: the seven days from weekStart; month and year: none.
std::vector<DateTime> visibleDays(CalendarViewMode mode, const DateTime& day);
// The first day of `day`'s month, at local midnight, and the first of the next month.
DateTime monthStart(const DateTime& day);
DateTime nextMonthStart(const DateTime& day);
// One period back (-1) or on (+1) from `day`: a calendar day, seven, the first of the month before or
// after, or the first of the same month a year before or after.
DateTime navigate(CalendarViewMode mode, const DateTime& day, int step);
// The ISO 8601 week number (1..53) of `day`'s calendar date.
int isoWeekNumber(const DateTime& day);
// Same local calendar date.
bool sameDay(const DateTime& a, const DateTime& b);

}  // namespace calendar_dates
}  // namespace tovra
