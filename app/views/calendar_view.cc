#include "app/components/first_frame.h"
#include "app/views/calendar_view.h"

#include <utility>
#include <vector>

#include <glibmm/main.h>
#include <gtkmm/overlay.h>
#include <gtkmm/separator.h>
#include <gtkmm/settings.h>

#include "app/components/calendar/calendar_all_day_strip.h"
#include "app/components/calendar/calendar_date_picker.h"
#include "app/components/calendar/calendar_details_panel.h"
#include "app/components/calendar/calendar_drag_controller.h"
#include "app/components/calendar/calendar_header.h"
#include "app/components/calendar/calendar_month_grid.h"
#include "app/components/calendar/calendar_side_panel.h"
#include "app/components/calendar/calendar_time_grid.h"
#include "app/components/calendar/calendar_year_grid.h"
#include "app/components/calendar/import_dialog.h"
#include "app/components/coach_mark_overlay.h"
#include "app/components/component_style.h"
#include "app/components/resizable_sidebar.h"
#include "app/components/time_picker_dialog.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/calendar/calendar_layout_notifier.h"
#include "app/providers/calendar/calendar_model.h"
#include "app/providers/calendar/import_dialog_feed.h"

namespace tovra {

namespace {

constexpr const char* kCss = R"css(
#calendar-view { background-color: @tovra_window_bg; }
#calendar-side-panel, #calendar-details-panel { background-color: @tovra_surface; }
)css";

bool themeIsDark() { return Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme().get_value(); }

Gtk::Box* sideArea(const char* name) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  box->set_name(name);
  return box;
}

}  // namespace

CalendarView::CalendarView(ProviderContainer& container)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0), _container(container) {
  installComponentStyle("calendar-view", kCss);
  set_name("calendar-view");

  CalendarModel::View hooks;
  hooks.changed = [this] { _rebuildSoon(); };
  hooks.pickTime = [this](int hour, int minute, std::function<void(int, int)> onPicked) {
    openTimePicker(*this, hour, minute, std::move(onPicked));
  };
  _model = CalendarModel::create(container, std::move(hooks));
  _drag = std::make_unique<CalendarDragController>();
  const CalendarLayoutState widths = container.read(calendarLayoutProvider);

  SidePanelActions side;
  side.onSourceChanged = [this](const std::string& source) { _model->setBacklogSource(source); };
  side.onShowCompletedChanged = [this](bool done) { _model->setShowDone(done); };
  side.onTaskTap = [this](const models::Task& task) { _model->selectTask(task); };
  side.onTitleChanged = [this](const std::string& text) { _model->setNewTaskTitle(text); };
  side.onSubmitTitle = [this](const std::string& text) { _model->run(_model->submitNewTask(text)); };
  side.onUnschedule = [this](const models::Task& task) { _model->run(_model->unschedule(task)); };
  side.onSelectDay = [this](const DateTime& day) { _model->selectDay(day); };
  side.onImport = [this](const std::string& source) { _openImportDialog(source); };
  _side = Gtk::make_managed<CalendarSidePanel>(std::move(side), *_drag);
  auto* leftArea = sideArea("calendar-side-panel");
  leftArea->pack_start(*_side, Gtk::PACK_EXPAND_WIDGET);
  _left = Gtk::make_managed<ResizableSidebar>(
      widths.leftWidth, CalendarLayoutNotifier::kLeftMin, CalendarLayoutNotifier::kLeftMax,
      [this](double width) { _model->setLeftWidth(width); }, *leftArea, ResizeHandleEdge::trailing,
      "calendar-left-resize-handle");
  pack_start(*_left, Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);

  auto* middle = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  CalendarHeaderActions actions;
  actions.onToday = [this] { _model->today(); };
  actions.onPrevious = [this] { _model->navigate(-1); };
  actions.onNext = [this] { _model->navigate(+1); };
  actions.onModeChanged = [this](CalendarViewMode mode) { _model->setMode(mode); };
  actions.onRefresh = [this] { _model->run(_model->refresh()); };
  _header = Gtk::make_managed<CalendarHeader>(std::move(actions));
  middle->pack_start(*_header, Gtk::PACK_SHRINK);
  middle->pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL), Gtk::PACK_SHRINK);
  _centre = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  middle->pack_start(*_centre, Gtk::PACK_EXPAND_WIDGET);
  pack_start(*middle, Gtk::PACK_EXPAND_WIDGET);

  _rightDivider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_VERTICAL);
  _rightDivider->set_no_show_all(true);
  pack_start(*_rightDivider, Gtk::PACK_SHRINK);
  DetailsActions details;
  details.onComplete = [this](const models::Task& task) { _model->run(_model->complete(task)); };
  details.onUnschedule = [this](const models::Task& task) { _model->run(_model->unschedule(task)); };
  details.onReopen = [this](const models::Task& task) { _model->run(_model->reopen(task)); };
  details.onRename = [this](const models::Task& task, const std::string& title) { _model->run(_model->renameTask(task, title)); };
  details.onReschedule = [this](const models::Task& task, const DateTime& start, const DateTime& end) {
    _model->run(_model->rescheduleTask(task, start, end));
  };
  details.onCategoryChanged = [this](const models::Task& task, std::shared_ptr<const models::Category> category) {
    _model->run(_model->changeCategory(task, std::move(category)));
  };
  details.onPlannedChanged = [this](const models::Task& task, std::int64_t minutes) {
    _model->run(_model->changePlanned(task, minutes));
  };
  details.pickDate = [](Gtk::Widget& anchor, const DateTime& initial, std::function<void(int, int, int)> onPicked) {
    openDatePicker(anchor, initial, DateTime::local(2000, 1, 1), DateTime::local(2100, 1, 1), std::move(onPicked));
  };
  details.pickTime = [](Gtk::Widget& anchor, int hour, int minute, std::function<void(int, int)> onPicked) {
    openTimePicker(anchor, hour, minute, std::move(onPicked));
  };
  _details = Gtk::make_managed<CalendarDetailsPanel>(std::move(details));
  auto* rightArea = sideArea("calendar-details-panel");
  rightArea->pack_start(*_details, Gtk::PACK_EXPAND_WIDGET);
  _right = Gtk::make_managed<ResizableSidebar>(
      widths.rightWidth, CalendarLayoutNotifier::kRightMin, CalendarLayoutNotifier::kRightMax,
      [this](double width) { _model->setRightWidth(width); }, *rightArea, ResizeHandleEdge::leading,
      "calendar-right-resize-handle");
  for (Gtk::Widget* child : _right->get_children()) child->show_all();
  _right->set_no_show_all(true);  // shown by mode
  pack_start(*_right, Gtk::PACK_SHRINK);

  _rebuild();

  std::weak_ptr<CalendarModel> model = _model;
  _firstDraw = whenFirstDrawnAndIdle(*this, [this, model] {
    if (auto m = model.lock(); m && m->isMounted()) _showTourIfDue();
  });
}

CalendarView::~CalendarView() {
  _pending.disconnect();
  _firstDraw.disconnect();
  _model->unmount();
  if (auto tour = _tour.lock()) tour->abandon();
  // The parts unregister from the drag controller as they go, so they go before it.
  for (Gtk::Widget* child : get_children()) gtk_widget_destroy(child->gobj());
}

void CalendarView::_rebuildSoon() {
  if (_pending.connected()) return;
  _pending = Glib::signal_idle().connect([this] {
    _rebuild();
    return false;
  });
}

void CalendarView::_clearCentre() {
  for (Gtk::Widget* child : _centre->get_children()) gtk_widget_destroy(child->gobj());
  _gridPart = nullptr;
  _strip = nullptr;
  _grid = nullptr;
  _month = nullptr;
  _year = nullptr;
}

void CalendarView::_rebuild() {
  _pending.disconnect();
  const CalendarSnapshot s = _model->snapshot();
  _header->update({s.mode, s.selectedDay, s.eventsOffline, s.refreshing});
  _left->setWidth(s.widths.leftWidth);
  _right->setWidth(s.widths.rightWidth);
  _right->set_visible(s.showsDetails());
  _rightDivider->set_visible(s.showsDetails());

  SidePanelInputs side;
  side.now = s.now;
  side.backlog = s.backlog;
  side.completed = s.completed;
  side.connectedSources = s.connectedSources;
  side.source = s.source;
  side.sourceTasks = s.sourceTasks;
  side.copyCounts = s.copyCounts;
  side.showCompleted = s.showDone;
  side.selectedTaskId = s.selectedTaskId;
  side.title = _model->newTaskTitle();
  side.selectedDay = s.selectedDay;
  _side->update(std::move(side));
  if (s.showsDetails()) {
    DetailsInputs details;
    details.task = s.shownTask;
    details.sessions = s.sessions;
    details.categories = s.categories;
    details.categoriesById = s.categoriesById;
    details.now = s.now;
    _details->update(std::move(details));
  }

  switch (s.mode) {
    case CalendarViewMode::day:
    case CalendarViewMode::week: {
      // The grid lives on across day and week mode and across days.
      if (!_grid) {
        _clearCentre();
        _gridPart = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
        _strip = Gtk::make_managed<CalendarAllDayStrip>();
        TimeGridActions actions;
        actions.onTaskTap = [this](const models::Task& task) { _model->selectTask(task); };
        actions.onDayTap = [this](const DateTime& day) { _model->selectDay(day, CalendarViewMode::day); };
        actions.onMove = [this](const models::Task& task, const DateTime& start, WriteEnded ended) {
          _model->run(_model->rescheduleTo(task, start), std::move(ended));
        };
        actions.onScheduleCopy = [this](const models::Task& task, const std::string& copyId, const DateTime& start,
                                        WriteEnded ended) {
          _model->run(_model->scheduleAsCopyAt(task, copyId, start), std::move(ended));
        };
        actions.onResize = [this](const models::Task& task, const DateTime& end, WriteEnded ended) {
          _model->run(_model->resizeTo(task, end), std::move(ended));
        };
        _grid = Gtk::make_managed<CalendarTimeGrid>(std::move(actions), _drag.get());
        _gridPart->pack_start(*_strip, Gtk::PACK_SHRINK);
        _gridPart->pack_start(*Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL), Gtk::PACK_SHRINK);
        _gridPart->pack_start(*_grid, Gtk::PACK_EXPAND_WIDGET);
        _centre->pack_start(*_gridPart, Gtk::PACK_EXPAND_WIDGET);
        _gridPart->show_all();
      }
      _strip->update(s.allDayEvents());
      TimeGridInputs inputs;
      inputs.days = s.visibleDays;
      inputs.gridKey = s.mode == CalendarViewMode::day ? "calendar-day-grid" : "calendar-week-grid";
      inputs.now = s.now;
      inputs.tasks = s.tasks;
      inputs.sessions = s.sessions;
      inputs.events = s.timedEvents();
      if (s.shownTask) inputs.selectedTaskId = s.shownTask->id;
      _grid->update(std::move(inputs));
      break;
    }
    case CalendarViewMode::month:
      if (!_month) {
        _clearCentre();
        MonthGridActions actions;
        actions.onDayTap = [this](const DateTime& day) { _model->selectDay(day, CalendarViewMode::day); };
        actions.onDropOnDay = [this](const models::Task& task, const DateTime& day) { _model->scheduleOnDay(task, day); };
        _month = Gtk::make_managed<CalendarMonthGrid>(std::move(actions), _drag.get());
        _centre->pack_start(*_month, Gtk::PACK_EXPAND_WIDGET);
        _month->show_all();
      }
      _month->update(s.now, s.dayStart, s.tasks);
      break;
    case CalendarViewMode::year:
      if (!_year) {
        _clearCentre();
        _year = Gtk::make_managed<CalendarYearGrid>(
            [this](const DateTime& day) { _model->selectDay(day, CalendarViewMode::day); });
        _centre->pack_start(*_year, Gtk::PACK_EXPAND_WIDGET);
        _year->show_all();
      }
      _year->update(s.now, s.dayStart.year(), s.activity);
      break;
  }
}

void CalendarView::_openImportDialog(const std::string& source) {
  if (!_model->isMounted()) return;
  std::shared_ptr<ImportDialogFeed> feed = ImportDialogFeed::open(_container, source);
  if (!feed) return;
  const auto title = t()["calendar.import_dialog_title_" + source];
  openImportDialog(*this, source, title ? title->text() : source, feed->model(), feed);
}

void CalendarView::_showTourIfDue() {
  if (_tour.lock() || !_model->tourDue()) return;
  Gtk::Overlay* host = nullptr;
  for (Gtk::Widget* w = get_parent(); w && !host; w = w->get_parent()) host = dynamic_cast<Gtk::Overlay*>(w);
  if (!host) return;
  const bool dark = themeIsDark();
  std::vector<TourTarget> targets;
  targets.push_back(buildTourTarget(CalloutSide::bottom,
                                    "Switch how you view your schedule \u2014 zoom into a single day or step back for the "
                                    "month at a glance.",
                                    "view_switcher", dark, _header->viewSwitcher(), "Day, Week, Month, Year"));
  targets.push_back(buildTourTarget(CalloutSide::right,
                                    "Type a title and hit enter to drop it straight into your backlog \u2014 no dialogs, no "
                                    "friction.",
                                    "add_task", dark, _side->quickAddField(), "Add a task in seconds"));
  targets.push_back(buildTourTarget(CalloutSide::right,
                                    "Unscheduled tasks wait here until you drag them onto the calendar to give them a time "
                                    "slot.",
                                    "task_list", dark, _side->taskList(), "Your backlog lives here"));
  targets.push_back(buildTourTarget(CalloutSide::right,
                                    "Click a date to hop straight there instead of paging through the calendar one day at a "
                                    "time.",
                                    "mini_month", dark, _side->miniMonth(), "Jump to any day"));
  if (_grid)
    targets.push_back(buildTourTarget(CalloutSide::top,
                                      "Drop a backlog task here to schedule it, then drag or resize the block whenever "
                                      "your plan changes.",
                                      "calendar_grid", dark, *_grid, "Drag tasks onto your day"));
  std::weak_ptr<CalendarModel> model = _model;
  auto complete = [model] {
    if (auto m = model.lock()) m->completeTour();
  };
  _tour = showCompletingCoachMarkTour(*host, complete, std::move(targets));
}

}  // namespace tovra
