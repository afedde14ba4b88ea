// CalendarTimeGrid: the calendar's centre in day and week mode — a week header when more than one day
// shows, then a scrolled area 1440 high (one pixel a minute) with the hour labels and one column per
// day holding its task blocks, the events beside them and, in today's column, the now line. It reads
// nothing itself: the screen hands it its inputs and the actions that write.
//
// Every part is a named child of one Gtk::Layout (named after the grid key), placed by
// time_grid geometry whenever the width changes: "day-column-<i>", "scheduled-task-<id>",
// "task-focus-ring-<id>", "external-event-<id>", "calendar-now-indicator"; the week header's cells are
// "week-day-header-<i>". Opening days that include today scrolls the current time to the middle.
//
// With a drag controller, every block drags (5-minute steps; the column under the pointer decides the
// day), rows of the side panel drop onto the columns as copies, and the selected block has a grip
// ("resize-handle-<id>") that moves its end. What a drop or a resize wrote shows at once as an
// optimistic version until the stored tasks catch up (OptimisticTasks); the pill over a dragged or
// resized block is "calendar-time-pill".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
#include "app/services/calendar/optimistic_tasks.h"

namespace tovra {

class CalendarDragController;

// Told once the write behind an optimistic version has ended, and whether it failed.
using WriteEnded = std::function<void(bool failed)>;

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
  // A block moved to a new start (its length kept).
  std::function<void(const models::Task&, const DateTime& start, WriteEnded)> onMove;
  // A row dropped at `start` (not snapped) to become a copy under `copyId`.
  std::function<void(const models::Task&, const std::string& copyId, const DateTime& start, WriteEnded)> onScheduleCopy;
  // The selected block's end moved.
  std::function<void(const models::Task&, const DateTime& end, WriteEnded)> onResize;
};

class CalendarTimeGrid : public Gtk::Box {
 public:
  // Without a controller nothing drags.
  explicit CalendarTimeGrid(TimeGridActions actions, CalendarDragController* drag = nullptr);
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
  // What the time pill says while a block is dragged or resized, else empty.
  std::string pillText() const;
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
    enum class Kind { labels, column, ring, block, event, now, grip } kind;
    Gtk::Widget* widget;
    int column = 0;
    std::string id;  // the task's or the event's
  };

  void _rebuildHeader();
  void _rebuildCanvas();
  void _place(int width);
  double _columnWidth(int width) const;
  void _scrollToNowSoon();
  void _showOverrides();
  void _drop(const models::Task& task, double x, double y);
  void _attachBlock(Gtk::Widget& block, const models::Task& task);
  void _attachGrip(Gtk::Widget& grip, const models::Task& task);
  void _endResize(bool cancelled);
  WriteEnded _ended(OptimisticTasks::WriteId write);
  const models::Task* _shownTask(const std::string& id) const;

  TimeGridActions _actions;
  TimeGridInputs _inputs;
  bool _hasInputs = false;
  Gtk::Box _header;
  Gtk::Widget* _headerDivider = nullptr;
  Gtk::ScrolledWindow _scroller;
  Canvas _canvas;
  std::vector<Placed> _placed;
  sigc::connection _scrollAfterFrame;

  CalendarDragController* _drag = nullptr;
  int _target = 0;
  std::vector<models::Task> _stored;  // as handed in; _inputs.tasks has the optimistic versions laid over
  OptimisticTasks _overrides;
  bool _rebuildAfterGesture = false;
  // Block drag.
  std::optional<std::string> _draggingTaskId;
  std::int64_t _dragMinutes = 0;
  Gtk::Widget* _dragFeedback = nullptr;
  // Resize.
  std::optional<std::string> _resizingTaskId;
  double _resizeDy = 0;
  std::int64_t _resizeMinutes = 0;
  Gtk::Widget* _resizePill = nullptr;
  std::shared_ptr<bool> _alive;
};

}  // namespace tovra
