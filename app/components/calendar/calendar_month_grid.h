// CalendarMonthGrid: month mode's centre — weekday initials from Sunday, then the weeks of the month,
// each day with its number (circled when today), its first three tasks as pills and how many more it
// has. A tap on a day opens it; a task dragged over a day tints it, and dropped there goes to
// onDropOnDay.
//
// Widget names: "calendar-month-grid", day cells "month-day-<d>".
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/grid.h>

#include "app/core/time/date_time.h"
#include "app/models/task.h"

namespace tovra {

class CalendarDragController;

struct MonthGridActions {
  std::function<void(const DateTime&)> onDayTap;
  std::function<void(const models::Task&, const DateTime&)> onDropOnDay;
};

class CalendarMonthGrid : public Gtk::Box {
 public:
  // Without a controller nothing can be dropped.
  explicit CalendarMonthGrid(MonthGridActions actions, CalendarDragController* drag = nullptr);
  ~CalendarMonthGrid() override;

  // `month`: any time in the month shown.
  void update(const DateTime& now, const DateTime& month, const std::vector<models::Task>& tasks);
  // A task dropped on the cell of `day`.
  void dropOnDay(const models::Task& task, const DateTime& day);

 private:
  // The day cell under a point of the weeks' grid.
  const std::pair<Gtk::Widget*, DateTime>* _cellAt(double x, double y) const;
  void _tint(Gtk::Widget* cell);

  MonthGridActions _actions;
  Gtk::Grid _weeks;
  CalendarDragController* _drag = nullptr;
  int _target = 0;
  std::vector<std::pair<Gtk::Widget*, DateTime>> _cells;
  std::optional<DateTime> _hovered;  // kept across rebuilds while a task hovers
};

}  // namespace tovra
