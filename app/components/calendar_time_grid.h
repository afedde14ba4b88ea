// CalendarTimeGrid: the calendar's centre in day and week mode — a week header when more than one day
// shows, then a scrolled area 1440 high (one pixel a minute) with the hour labels and one column per
// day holding its task blocks, the events beside them and, in today's column, the now line. It reads
// nothing itself: the screen hands it its inputs and the actions that write.
//
// Every part is a named child of one Gtk::Layout (named after the grid key), placed by
// time_grid geometry whenever the width changes: "day-column-<i>", "scheduled-task-<id>",
// "task-focus-ring-<id>", "external-event-<id>", "calendar-now-indicator"; the week header's cells are
// "week-day-header-<i>". Opening days that include today scrolls the current time to the middle.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/layout.h>
#include <gtkmm/scrolledwindow.h>
#include <sigc++/connection.h>

#include "app/core/time/date_time.h"
#include "app/models/app_session.h"
#include "app/models/external_calendar_event.h"
#include "app/models/task.h"

namespace tovra {

struct TimeGridInputs {
  std::vector<DateTime> days;  // local midnights: one, or seven from Sunday
  std::string gridKey;         // "calendar-day-grid" or "calendar-week-grid"
  DateTime now;
  std::vector<models::Task> tasks;
  std::vector<models::AppSession> sessions;              // for the tracked time inside blocks
  std::vector<models::ExternalCalendarEvent> events;     // timed events of the visible days
  std::optional<std::string> selectedTaskId;
};

struct TimeGridActions {
  std::function<void(const models::Task&)> onTaskTap;
  std::function<void(const DateTime&)> onDayTap;
};

class CalendarTimeGrid : public Gtk::Box {
 public:
  explicit CalendarTimeGrid(TimeGridActions actions);
  ~CalendarTimeGrid() override;

  void update(TimeGridInputs inputs);

  // A day column as placed now, for turning a position over the grid into a day and a minute.
  struct Column {
    int index = 0;
    DateTime day;
    double left = 0;  // in the layout's coordinates
    double width = 0;
    Gtk::Widget* widget = nullptr;
  };
  std::vector<Column> columns() const;
  Gtk::Layout& canvas() { return _canvas; }
  Gtk::ScrolledWindow& scroller() { return _scroller; }

 private:
  class Canvas : public Gtk::Layout {
   public:
    explicit Canvas(CalendarTimeGrid& owner) : _owner(owner) {}

   protected:
    void on_size_allocate(Gtk::Allocation& allocation) override;

   private:
    CalendarTimeGrid& _owner;
  };

  // A child of the canvas and what decides its place.
  struct Placed {
    enum class Kind { labels, column, ring, block, event, now } kind;
    Gtk::Widget* widget;
    int column = 0;
    std::string id;  // the task's or the event's
  };

  void _rebuildHeader();
  void _rebuildCanvas();
  void _place(int width);
  double _columnWidth(int width) const;
  void _scrollToNowSoon();

  TimeGridActions _actions;
  TimeGridInputs _inputs;
  bool _hasInputs = false;
  Gtk::Box _header;
  Gtk::Widget* _headerDivider = nullptr;
  Gtk::ScrolledWindow _scroller;
  Canvas _canvas;
  std::vector<Placed> _placed;
  sigc::connection _scrollAfterFrame;
};

}  // namespace tovra
