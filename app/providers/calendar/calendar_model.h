// CalendarModel: the state behind the calendar screen — what the user looks at (mode, day, selected
// task, backlog source, backlog or done list), everything the screen shows read from the providers
// (snapshot), and every action of the screen and its parts.
//
// The view only renders: it asks for a snapshot when told that something changed and hands each
// control to one method here. Every task action awaits its TaskService call and then raises the
// app-wide refresh counter, also when the call failed: a push may fail after the save stood. The
// failure still ends the action (the view spawns them under kTag, which logs it). Actions on one task
// run one at a time, each from the task as stored when its turn comes. Choosing a day, a mode or a period clears the selected task, so the
// shown task falls back to the one nearest to now. Work started here outlives the screen: once the
// view has gone (unmount), nothing is told to it and no provider is read.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/turn_queue.h"
#include "app/core/time/date_time.h"
#include "app/models/app_session.h"
#include "app/models/category.h"
#include "app/models/external_calendar_event.h"
#include "app/models/external_task_card.h"
#include "app/models/task.h"
#include "app/platform/state/async_value.h"
#include "app/platform/state/provider_container.h"
#include "app/providers/calendar/calendar_layout_notifier.h"
#include "app/providers/data_providers.h"
#include "app/services/calendar/calendar_dates.h"

namespace tovra {

class CalendarModel;
class TaskService;

// Everything one build of the screen shows, gathered at `now`.
struct CalendarSnapshot {
  DateTime now;
  CalendarViewMode mode = CalendarViewMode::day;
  DateTime selectedDay;
  DateTime dayStart;
  std::vector<DateTime> visibleDays;  // day and week mode only
  // The app's own backlog tasks (no outside provider), and the done list.
  AsyncValue<std::vector<models::Task>> backlog;
  AsyncValue<std::vector<models::Task>> completed;
  std::vector<std::string> connectedSources;
  std::string source;  // the effective backlog source
  // For a source other than "tovra": its backlog tasks, then a chip per card not imported yet.
  std::optional<AsyncValue<std::vector<models::Task>>> sourceTasks;
  TaskCopyCounts copyCounts;
  std::vector<models::Task> tasks;  // of the visible range; the last list read while loading or failed
  std::vector<models::AppSession> sessions;             // today's, while today is visible
  std::vector<models::Category> categories;              // for the details panel's choices
  std::optional<CategoryMap> categoriesById;             // none while loading
  std::vector<models::ExternalCalendarEvent> events;    // of the visible days, each id once
  bool eventsOffline = false;
  std::optional<models::Task> shownTask;
  std::optional<std::string> selectedTaskId;
  CalendarLayoutState widths;
  YearActivity activity;  // year mode only
  bool refreshing = false;
  bool showDone = false;

  // Day and week mode have the details area; month and year do not.
  bool showsDetails() const { return mode == CalendarViewMode::day || mode == CalendarViewMode::week; }
  std::vector<models::ExternalCalendarEvent> timedEvents() const;
  // Shown above the grid in day mode only.
  std::vector<models::ExternalCalendarEvent> allDayEvents() const;
};

class CalendarModel : public std::enable_shared_from_this<CalendarModel> {
 public:
  static constexpr const char* kTag = "CalendarView";
  static constexpr const char* kOwnSource = "tovra";
  static constexpr std::int64_t kDefaultMinutes = 30;

  // What the model asks of its view.
  struct View {
    std::function<void()> changed;  // build again from snapshot()
    // Asks for a time of day, preset to hour:minute; calls onPicked only when one was chosen.
    std::function<void(int hour, int minute, std::function<void(int hour, int minute)> onPicked)> pickTime;
  };

  // Starts at the current time in day mode, nothing selected, source "tovra", the backlog on show.
  // The container must outlive the model's mounted life.
  static std::shared_ptr<CalendarModel> create(ProviderContainer& container, View view);
  ~CalendarModel();
  CalendarModel(const CalendarModel&) = delete;
  CalendarModel& operator=(const CalendarModel&) = delete;

  void unmount();
  bool isMounted() const { return _mounted; }

  CalendarViewMode mode() const { return _mode; }
  const DateTime& selectedDay() const { return _selectedDay; }
  DateTime dayStart() const { return _selectedDay.startOfLocalDay(); }
  const std::optional<std::string>& selectedTaskId() const { return _selectedTaskId; }
  const std::string& backlogSource() const { return _backlogSource; }
  bool refreshing() const { return _refreshing; }
  bool showDone() const { return _showDone; }
  // The quick-add field's text; the side panel writes it as the user types.
  const std::string& newTaskTitle() const { return _newTaskTitle; }
  void setNewTaskTitle(std::string text) { _newTaskTitle = std::move(text); }
  // After a quick-add was stored: the field empties on screen.
  void clearNewTaskTitle() {
    _newTaskTitle.clear();
    _changed();
  }

  CalendarSnapshot snapshot();

  // Screen actions.
  void selectTask(const models::Task& task);
  void selectDay(const DateTime& day, std::optional<CalendarViewMode> mode = std::nullopt);
  void setMode(CalendarViewMode mode);
  void navigate(int step);
  void today();
  void setBacklogSource(std::string source);
  void setShowDone(bool showDone);
  void setLeftWidth(double width);
  void setRightWidth(double width);
  // Pulls every sync integration at once; a pull that fails is logged under "CalendarRefresh[<id>]" and
  // the others go on. Then, if still shown, the flag clears and the refresh counter rises once.
  Task<void> refresh();

  // Task actions.
  Task<void> scheduleAsCopyAt(models::Task task, std::string copyId, DateTime start);
  Task<void> rescheduleTo(models::Task task, DateTime start);
  // `task` as the grid shows it: its end moved to `end` is a change of length, applied to the window as
  // stored when this action's turn comes (at least 15 minutes stay).
  Task<void> resizeTo(models::Task task, DateTime end);
  // Asks for a time (the task's start time, else 09:00); nothing happens when none is chosen or the
  // screen has gone by then.
  void scheduleOnDay(models::Task task, DateTime day);
  Task<void> rescheduleTask(models::Task task, DateTime start, DateTime end);
  Task<void> renameTask(models::Task task, std::string title);
  Task<void> changeCategory(models::Task task, std::shared_ptr<const models::Category> category);
  Task<void> changePlanned(models::Task task, std::int64_t minutes);
  Task<void> complete(models::Task task);
  Task<void> reopen(models::Task task);
  Task<void> unschedule(models::Task task);
  // Trimmed; blank text does nothing. The field is emptied once the task is stored.
  Task<void> submitNewTask(std::string text);
  // Starts an action; its failure is logged under kTag.
  void run(Task<void> action);
  // The same, and then tells whether it failed (the grid's optimistic versions go by that).
  void run(Task<void> action, std::function<void(bool failed)> ended);

  // Once, after the first frame: whether the tour is due (shown, not in test mode, not completed).
  bool tourDue();
  void completeTour();

  // The chip standing for a card of an outside source not imported yet.
  static models::Task chipFor(const models::ExternalTaskCard& card);

 private:
  CalendarModel(ProviderContainer& container, View view);
  void _changed();
  void _stateChanged();
  void _subscribe();
  std::string _effectiveSource();
  std::vector<models::Task> _visibleTasks();
  // Actions on one task run one at a time (keyed by its id), each writing the task as stored when its
  // turn comes; a new copy waits for nothing but later actions on the copy wait for it.
  Task<void> _writeInTurn(models::Task task, std::function<Task<models::Task>(std::shared_ptr<TaskService>, models::Task)> write);
  Task<void> _copyInTurn(models::Task task, std::string copyId, DateTime start);

  ProviderContainer& _container;
  View _view;
  bool _mounted = true;

  DateTime _selectedDay;
  CalendarViewMode _mode = CalendarViewMode::day;
  std::optional<std::string> _selectedTaskId;
  std::string _backlogSource = kOwnSource;
  bool _showDone = false;
  bool _refreshing = false;
  std::string _newTaskTitle;
  std::vector<models::Task> _lastTasks;

  // What the subscriptions were made for: mode, day, effective source, whether today is visible.
  std::optional<std::tuple<CalendarViewMode, DateTime, std::string, bool>> _subscribedFor;
  std::vector<ProviderSubscription> _subscriptions;
  TurnQueue _turns;
};

}  // namespace tovra
