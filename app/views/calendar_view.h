// CalendarView: the planner screen. Left, a resizable side area for the side panel; in the middle the
// header and, by mode, the all-day strip over the time grid (day, week), the month grid or the year's
// heat map; right, in day and week mode, a resizable side area for the task details. It draws what
// CalendarModel gives and hands every control to it; several changes in a row rebuild once.
//
// Widget names: "calendar-view", "calendar-side-panel" and "calendar-details-panel" (the side areas'
// contents), the resize handles "calendar-left-resize-handle" and "calendar-right-resize-handle", and
// the parts' own names. Tasks drag between the side panel, the time grid and the month grid through
// one CalendarDragController. Each import button of the side panel opens its source's import dialog
// over the screen, a new one each time (ImportDialogFeed joins it to the providers).
#pragma once

#include <memory>
#include <string>

#include <gtkmm/box.h>
#include <sigc++/connection.h>

#include "app/platform/state/provider_container.h"

namespace Gtk {
class Separator;
}

namespace tovra {

class CalendarAllDayStrip;
class CalendarDetailsPanel;
class CalendarDragController;
class CalendarSidePanel;
class CalendarHeader;
class CalendarModel;
class CalendarMonthGrid;
class CalendarTimeGrid;
class CalendarYearGrid;
class CoachMarkOverlay;
class ResizableSidebar;

class CalendarView : public Gtk::Box {
 public:
  // The container must outlive the view.
  explicit CalendarView(ProviderContainer& container);
  ~CalendarView() override;

  CalendarModel& model() { return *_model; }
  // Only in day and week mode.
  CalendarTimeGrid* timeGrid() { return _grid; }
  CalendarDragController& dragController() { return *_drag; }
  std::shared_ptr<CoachMarkOverlay> tour() const { return _tour.lock(); }

 private:
  void _rebuildSoon();
  void _rebuild();
  void _showTourIfDue();
  void _clearCentre();
  void _openImportDialog(const std::string& source);

  ProviderContainer& _container;
  std::shared_ptr<CalendarModel> _model;
  std::unique_ptr<CalendarDragController> _drag;
  CalendarSidePanel* _side = nullptr;
  CalendarDetailsPanel* _details = nullptr;
  ResizableSidebar* _left = nullptr;
  ResizableSidebar* _right = nullptr;
  Gtk::Separator* _rightDivider = nullptr;
  CalendarHeader* _header = nullptr;
  Gtk::Box* _centre = nullptr;
  Gtk::Box* _gridPart = nullptr;
  CalendarAllDayStrip* _strip = nullptr;
  CalendarTimeGrid* _grid = nullptr;
  CalendarMonthGrid* _month = nullptr;
  CalendarYearGrid* _year = nullptr;
  sigc::connection _pending;
  sigc::connection _firstDraw;
  std::weak_ptr<CoachMarkOverlay> _tour;
};

}  // namespace tovra
