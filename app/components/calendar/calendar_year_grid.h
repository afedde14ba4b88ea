// CalendarYearGrid: year mode's centre — twelve small months in three rows of four, each day tinted
// by its tracked time against the busiest day of the year (none without tracked time) and outlined
// when today. A tap on a day opens it.
//
// Widget names: "calendar-year-grid", months "year-month-<m>", days "year-day-<m>-<d>".
#pragma once

#include <functional>

#include <gtkmm/grid.h>

#include "app/core/time/date_time.h"
#include "app/providers/data_providers.h"

namespace tovra {

class CalendarYearGrid : public Gtk::Grid {
 public:
  explicit CalendarYearGrid(std::function<void(const DateTime&)> onDayTap);

  void update(const DateTime& now, int year, const YearActivity& activity);

 private:
  std::function<void(const DateTime&)> _onDayTap;
};

}  // namespace tovra
