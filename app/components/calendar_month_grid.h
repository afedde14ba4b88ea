// CalendarMonthGrid: month mode's centre — weekday initials from Sunday, then the weeks of the month,
// each day with its number (circled when today), its first three tasks as pills and how many more it
// has. A tap on a day opens it; a task dropped on a day goes to onDropOnDay (the drag arrives with the
// side panel).
//
// Widget names: "calendar-month-grid", day cells "month-day-<d>".
#pragma once

#include <functional>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/grid.h>

#include "app/core/time/date_time.h"
#include "app/models/task.h"

namespace tovra {

struct MonthGridActions {
  std::function<void(const DateTime&)> onDayTap;
  std::function<void(const models::Task&, const DateTime&)> onDropOnDay;
};

class CalendarMonthGrid : public Gtk::Box {
 public:
  explicit CalendarMonthGrid(MonthGridActions actions);

  // `month`: any time in the month shown.
  void update(const DateTime& now, const DateTime& month, const std::vector<models::Task>& tasks);
  // A task dropped on the cell of `day`.
  void dropOnDay(const models::Task& task, const DateTime& day);

 private:
  MonthGridActions _actions;
  Gtk::Grid _weeks;
};

}  // namespace tovra
