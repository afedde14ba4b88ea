// CalendarSidePanel: the calendar's left panel — the Backlog/Done pill, the backlog's source menu, the
// quick-add field, one import button per connected source, the task list whose rows drag onto the
// calendar, and the mini month. It keeps no state: the screen hands it what to show and hears every
// choice. The whole panel is a drop target for tasks that are not in the backlog (a block from the
// grid goes back to the backlog); backlog rows and chips dropped on it are refused.
//
// Widget names: "calendar-side-panel-content", the segments "calendar-backlog-segment" and
// "calendar-done-segment", "backlog-source-dropdown", "calendar-add-task-field",
// "import-from-<source>-button", "calendar-backlog-list", rows "backlog-task-<id>", "calendar-mini-month"
// with "calendar-mini-month-previous", "calendar-mini-month-next" and days "calendar-mini-day-<d>".
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/togglebutton.h>
#include <sigc++/connection.h>

#include "app/components/calendar/calendar_drag_controller.h"
#include "app/core/time/date_time.h"
#include "app/models/task.h"
#include "app/platform/state/async_value.h"

namespace tovra {

struct SidePanelInputs {
  DateTime now;
  AsyncValue<std::vector<models::Task>> backlog;
  AsyncValue<std::vector<models::Task>> completed;
  std::vector<std::string> connectedSources;
  std::string source;
  std::optional<AsyncValue<std::vector<models::Task>>> sourceTasks;
  std::map<std::string, int> copyCounts;
  bool showCompleted = false;
  std::optional<std::string> selectedTaskId;
  std::string title;  // the quick-add text
  DateTime selectedDay;
};

struct SidePanelActions {
  std::function<void(const std::string&)> onSourceChanged;
  std::function<void(bool)> onShowCompletedChanged;
  std::function<void(const models::Task&)> onTaskTap;
  std::function<void(const std::string&)> onTitleChanged;
  std::function<void(const std::string&)> onSubmitTitle;
  std::function<void(const models::Task&)> onUnschedule;
  std::function<void(const DateTime&)> onSelectDay;
  std::function<void(const std::string& source)> onImport;
};

class CalendarSidePanel : public Gtk::Box {
 public:
  CalendarSidePanel(SidePanelActions actions, CalendarDragController& drag);
  ~CalendarSidePanel() override;

  void update(SidePanelInputs inputs);
  Gtk::Widget& quickAddField() { return _entry; }
  Gtk::Widget& taskList() { return *_listArea; }
  Gtk::Widget& miniMonth() { return *_month; }

 private:
  void _rebuildList();
  // Builds up to `count` more rows of the list on show; whether there were any left to build.
  bool _appendRows(std::size_t count);
  void _rebuildMonth();
  Gtk::Widget* _row(const models::Task& task, bool draggable, int copies);

  SidePanelActions _actions;
  CalendarDragController& _drag;
  CalendarDragController::TargetId _target = 0;
  SidePanelInputs _in;
  bool _updating = false;
  std::string _listShown;  // what the list was built from; the same again keeps its rows (and a press on them)
  bool _rowDragged = false;
  bool _listAfterDrag = false;  // a new list waits while a row is dragged (its rebuild would end the drag)
  Gtk::ToggleButton _backlogSegment;
  Gtk::ToggleButton _doneSegment;
  Gtk::ComboBoxText _sources;
  Gtk::Entry _entry;
  Gtk::Box _imports;
  Gtk::Box* _listArea = nullptr;
  // The tasks of the list on show and how many of them have rows so far.
  struct Rows {
    Gtk::Box* list = nullptr;
    std::shared_ptr<const std::vector<models::Task>> tasks;  // the provider's own, not a copy
    bool draggable = false;
    std::size_t built = 0;
    // The scroller's asks for more rows; dropped with the list, as its teardown may still emit them.
    sigc::connection scrolled;
    sigc::connection resized;
  };
  void _dropRows();
  static constexpr std::size_t kFirstRows = 40;  // more than the tallest window shows
  static constexpr std::size_t kMoreRows = 40;
  Rows _rows;
  Gtk::Box* _month = nullptr;
};

}  // namespace tovra
