#include "app/services/calendar/calendar_dates.h"

namespace tovra::calendar_dates {

DateTime weekStart(const DateTime& day) {
  const DateTime midnight = day.startOfLocalDay();
  // weekday: Monday 1 .. Sunday 7; Sunday is the first day of the screen's week.
  return midnight.addDays(-(midnight.weekday() % 7));
}

std::vector<DateTime> visibleDays(CalendarViewMode mode, const DateTime& day) {
  switch (mode) {
    case CalendarViewMode::day:
      return {day.startOfLocalDay()};
    case CalendarViewMode::week: {
      const DateTime first = weekStart(day);
      std::vector<DateTime> days;
      for (int i = 0; i < 7; ++i) days.push_back(first.addDays(i));
      return days;
    }
    case CalendarViewMode::month:
    case CalendarViewMode::year:
      break;
  }
  return {};
}

DateTime monthStart(const DateTime& day) {
  const CivilFields f = day.toLocal().fields();
  return DateTime::local(f.year, f.month, 1);
}

DateTime nextMonthStart(const DateTime& day) {
  const CivilFields f = day.toLocal().fields();
  return DateTime::local(f.year, f.month + 1, 1);  // month 13 carries into January
}

DateTime navigate(CalendarViewMode mode, const DateTime& day, int step) {
  const DateTime midnight = day.startOfLocalDay();
  const CivilFields f = midnight.fields();
  switch (mode) {
    case CalendarViewMode::day:
      return midnight.addDays(step);
    case CalendarViewMode::week:
      return midnight.addDays(7 * step);
    case CalendarViewMode::month:
      return DateTime::local(f.year, f.month + step, 1);
    case CalendarViewMode::year:
      return DateTime::local(f.year + step, f.month, 1);
  }
  return midnight;
}

int isoWeekNumber(const DateTime& day) {
  const DateTime midnight = day.startOfLocalDay();
  const DateTime thursday = midnight.addDays(4 - midnight.weekday());
  const CivilFields t = thursday.fields();
  const auto ordinal = civil::daysFromCivil(t.year, t.month, t.day) - civil::daysFromCivil(t.year, 1, 1);
  return static_cast<int>(ordinal / 7) + 1;
}

bool sameDay(const DateTime& a, const DateTime& b) {
  const CivilFields x = a.toLocal().fields();
  const CivilFields y = b.toLocal().fields();
  return x.year == y.year && x.month == y.month && x.day == y.day;
}

}  // namespace tovra::calendar_dates
