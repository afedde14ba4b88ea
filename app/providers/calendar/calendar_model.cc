#include "app/providers/calendar/calendar_model.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/async/spawn.h"
#include "app/core/async/when_all.h"
#include "app/core/ids/uuid.h"
#include "app/core/log/log_failure.h"
#include "app/core/time/wall_clock.h"
#include "app/models/task_estimate.h"
#include "app/providers/calendar/calendar_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/section_tour_notifier.h"
#include "app/providers/service_providers.h"
#include "app/services/calendar/calendar_drag_math.h"
#include "app/services/integrations/calendar_integration_exception.h"
#include "app/services/tasks/task_service.h"
#include "app/services/tasks/task_sync_integration.h"

namespace tovra {

namespace {

using Refresher = std::shared_ptr<DashboardRefreshNotifier>;
using Service = std::shared_ptr<TaskService>;

DateTime plusMinutes(const DateTime& t, std::int64_t minutes) { return t + std::chrono::minutes(minutes); }

// The length a moved task keeps: its own window in whole minutes, else its estimate, else 30 minutes.
std::int64_t lengthOf(const models::Task& task) {
  if (task.scheduledStart && task.scheduledEnd)
    return std::chrono::duration_cast<std::chrono::minutes>(*task.scheduledEnd - *task.scheduledStart).count();
  return models::boundedEstimate(task.estimatedDurationMinutes).value_or(CalendarModel::kDefaultMinutes);
}

std::int64_t copyLengthOf(const models::Task& task) {
  return models::boundedEstimate(task.estimatedDurationMinutes).value_or(CalendarModel::kDefaultMinutes);
}

bool isOfflineFailure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const CalendarIntegrationException& e) {
    return e.type() == CalendarIntegrationErrorType::offline;
  } catch (...) {
  }
  return false;
}

// The same outcome (loading, error, value) with the value passed through `map`.
template <typename T, typename F>
AsyncValue<T> mapAsync(const AsyncValue<T>& value, F map) {
  AsyncValue<T> out = value.hasValue() ? AsyncValue<T>::data(map(*value.valueOrNull())) : AsyncValue<T>::loading();
  if (value.hasError()) out = out.withError(value.error());
  if (value.isLoading()) out = out.asLoading();
  return out;
}

template <typename T>
T valueOr(const AsyncValue<T>& value, T fallback = {}) {
  return value.hasValue() ? *value.valueOrNull() : std::move(fallback);
}

using Write = std::function<Task<models::Task>(Service, models::Task)>;

// The refresh is raised whatever the pushes did: a save that stands must show (a moved block stays where
// it was dropped, a dropped copy stays drawn), and the failure still reaches the caller.
Task<void> refreshAfter(Task<models::Task> write, Refresher refresher) {
  const Captured<models::Task> written = co_await captureFailure(std::move(write));
  refresher->triggerRefresh();
  if (written.failure) std::rethrow_exception(written.failure);
}

// In its turn the task as stored then: an earlier action on it may have linked it to a remote item
// meanwhile, and writing the older version would push it as new once more and undo that action.
Task<models::Task> fromStored(Service service, models::Task given, Write write) {
  std::optional<models::Task> stored = co_await service->getTaskById(*given.id);
  co_return co_await write(std::move(service), stored ? std::move(*stored) : std::move(given));
}

Task<models::Task> importAndSchedule(Service service, models::Task chip, std::string copyId, DateTime start) {
  const DateTime end = plusMinutes(start, copyLengthOf(chip));
  co_return co_await service->importAndScheduleExternalCard(TaskService::cardFromChip(chip), std::move(copyId), start, end);
}

Task<models::Task> scheduleCopy(Service service, models::Task task, std::string copyId, DateTime start) {
  const DateTime end = plusMinutes(start, copyLengthOf(task));
  co_return co_await service->scheduleTaskCopy(std::move(task), start, end, std::move(copyId));
}

Task<models::Task> scheduleKeepingLength(Service service, models::Task task, DateTime start) {
  const DateTime end = plusMinutes(start, lengthOf(task));
  co_return co_await service->scheduleTask(std::move(task), start, end);
}

Task<void> createThenClear(Service service, std::string title, std::weak_ptr<CalendarModel> model, Refresher refresher) {
  co_await service->createTask(std::move(title));
  if (auto self = model.lock()) self->clearNewTaskTitle();
  refresher->triggerRefresh();
}

Task<PullOutcome> pullOf(std::shared_ptr<TaskSyncIntegration> integration) {
  co_return co_await integration->pullRemoteChanges();
}

Task<void> pullLogged(std::shared_ptr<TaskSyncIntegration> integration) {
  Captured<PullOutcome> outcome = co_await captureFailure(pullOf(integration));
  if (outcome.failure) logFailure("CalendarRefresh[" + integration->providerId() + "]", "manual pull failed", outcome.failure);
}

Task<void> pullAll(std::shared_ptr<CalendarModel> model, std::vector<std::shared_ptr<TaskSyncIntegration>> integrations,
                   Refresher refresher, std::function<void()> done) {
  std::vector<Task<void>> pulls;
  for (auto& integration : integrations) pulls.push_back(pullLogged(integration));
  co_await whenAll(std::move(pulls));
  if (!model->isMounted()) co_return;
  done();
  refresher->triggerRefresh();
}

Task<void> nothing() { co_return; }

Task<void> reporting(Task<void> action, std::function<void(bool failed)> ended) {
  const std::exception_ptr failure = co_await captureFailure(std::move(action));
  if (failure) logFailure(CalendarModel::kTag, "task action failed", failure);
  if (ended) ended(failure != nullptr);
}

}  // namespace

std::vector<models::ExternalCalendarEvent> CalendarSnapshot::timedEvents() const {
  std::vector<models::ExternalCalendarEvent> out;
  for (const auto& event : events)
    if (!event.isAllDay) out.push_back(event);
  return out;
}

std::vector<models::ExternalCalendarEvent> CalendarSnapshot::allDayEvents() const {
  std::vector<models::ExternalCalendarEvent> out;
  if (mode != CalendarViewMode::day) return out;
  for (const auto& event : events)
    if (event.isAllDay) out.push_back(event);
  return out;
}

std::shared_ptr<CalendarModel> CalendarModel::create(ProviderContainer& container, View view) {
  std::shared_ptr<CalendarModel> model(new CalendarModel(container, std::move(view)));
  model->_subscribe();
  return model;
}

CalendarModel::CalendarModel(ProviderContainer& container, View view)
    : _container(container), _view(std::move(view)), _selectedDay(DateTime::now()) {}

CalendarModel::~CalendarModel() { unmount(); }

void CalendarModel::unmount() {
  _mounted = false;
  _subscriptions.clear();
}

void CalendarModel::_changed() {
  if (_mounted && _view.changed) _view.changed();
}

void CalendarModel::_stateChanged() {
  if (!_mounted) return;
  _subscribe();
  _changed();
}

std::string CalendarModel::_effectiveSource() {
  const auto connected = _container.read(connectedTaskSourcesProvider);
  return std::find(connected.begin(), connected.end(), _backlogSource) != connected.end() ? _backlogSource
                                                                                          : std::string(kOwnSource);
}

// Listens to what the current state shows, so that the screen hears of every change; the old
// subscriptions go only after the new ones hold the providers that both need.
void CalendarModel::_subscribe() {
  if (!_mounted) return;
  const DateTime now = DateTime::now();
  const std::vector<DateTime> days = calendar_dates::visibleDays(_mode, _selectedDay);
  const bool todayVisible =
      std::any_of(days.begin(), days.end(), [&](const DateTime& d) { return calendar_dates::sameDay(d, now); });
  auto key = std::make_tuple(_mode, dayStart(), _effectiveSource(), todayVisible);
  if (_subscribedFor == key) return;
  _subscribedFor = key;

  std::weak_ptr<CalendarModel> weak = weak_from_this();
  auto heard = [weak](const auto&, const auto&) {
    if (auto self = weak.lock()) self->_stateChanged();
  };
  std::vector<ProviderSubscription> next;
  next.push_back(_container.listen(backlogTasksProvider, heard));
  next.push_back(_container.listen(completedTasksProvider, heard));
  next.push_back(_container.listen(connectedTaskSourcesProvider, heard));
  next.push_back(_container.listen(taskCopyCountsProvider, heard));
  next.push_back(_container.listen(calendarLayoutProvider, heard));
  const std::string& source = std::get<2>(key);
  if (source != kOwnSource) next.push_back(_container.listen(backlogSourceCardsProvider(source), heard));
  switch (_mode) {
    case CalendarViewMode::day:
      next.push_back(_container.listen(tasksForDayProvider(dayStart()), heard));
      break;
    case CalendarViewMode::week:
      next.push_back(_container.listen(tasksForRangeProvider(DateRange{days.front(), days.front().addDays(7)}), heard));
      break;
    case CalendarViewMode::month:
      next.push_back(_container.listen(
          tasksForRangeProvider(DateRange{calendar_dates::monthStart(_selectedDay), calendar_dates::nextMonthStart(_selectedDay)}),
          heard));
      break;
    case CalendarViewMode::year:
      next.push_back(_container.listen(yearActivityProvider(dayStart().year()), heard));
      break;
  }
  if (todayVisible) next.push_back(_container.listen(todaySessionsProvider, heard));
  if (_mode == CalendarViewMode::day || _mode == CalendarViewMode::week) {
    next.push_back(_container.listen(categoriesProvider, heard));
    next.push_back(_container.listen(effectiveCategoriesProvider, heard));
  }
  for (const DateTime& day : days) next.push_back(_container.listen(externalEventsForDayProvider(day), heard));
  _subscriptions = std::move(next);
}

std::vector<models::Task> CalendarModel::_visibleTasks() {
  AsyncValue<std::vector<models::Task>> tasks;
  switch (_mode) {
    case CalendarViewMode::day:
      tasks = _container.read(tasksForDayProvider(dayStart()));
      break;
    case CalendarViewMode::week: {
      const DateTime first = calendar_dates::weekStart(_selectedDay);
      tasks = _container.read(tasksForRangeProvider(DateRange{first, first.addDays(7)}));
      break;
    }
    case CalendarViewMode::month:
      tasks = _container.read(tasksForRangeProvider(
          DateRange{calendar_dates::monthStart(_selectedDay), calendar_dates::nextMonthStart(_selectedDay)}));
      break;
    case CalendarViewMode::year:
      return {};
  }
  // While loading or after a failure, the list the screen had.
  if (tasks.hasValue()) _lastTasks = *tasks.valueOrNull();
  return _lastTasks;
}

CalendarSnapshot CalendarModel::snapshot() {
  CalendarSnapshot s;
  s.now = DateTime::now();
  s.mode = _mode;
  s.selectedDay = _selectedDay;
  s.dayStart = dayStart();
  s.visibleDays = calendar_dates::visibleDays(_mode, _selectedDay);
  s.refreshing = _refreshing;
  s.showDone = _showDone;
  s.selectedTaskId = _selectedTaskId;
  if (!_mounted) return s;

  const AsyncValue<std::vector<models::Task>> allBacklog = _container.read(backlogTasksProvider);
  s.backlog = mapAsync(allBacklog, [](const std::vector<models::Task>& tasks) {
    std::vector<models::Task> own;
    for (const auto& task : tasks)
      if (!task.externalProvider) own.push_back(task);
    return own;
  });
  s.completed = _container.read(completedTasksProvider);
  s.connectedSources = _container.read(connectedTaskSourcesProvider);
  s.source = _effectiveSource();

  if (s.source != kOwnSource) {
    std::vector<models::Task> list;
    std::set<std::string> imported;
    for (const auto& task : valueOr(allBacklog)) {
      if (task.externalProvider != s.source) continue;
      list.push_back(task);
      if (task.externalEventId) imported.insert(*task.externalEventId);
    }
    const auto cards = _container.read(backlogSourceCardsProvider(s.source));
    if (cards.isLoading() && !cards.hasValue() && list.empty()) {
      s.sourceTasks = AsyncValue<std::vector<models::Task>>::loading();
    } else {
      // A card list that failed counts as empty.
      if (!cards.hasError() && cards.hasValue())
        for (const auto& card : *cards.valueOrNull())
          if (!imported.contains(card.id)) list.push_back(chipFor(card));
      s.sourceTasks = AsyncValue<std::vector<models::Task>>::data(std::move(list));
    }
  }

  s.copyCounts = valueOr(_container.read(taskCopyCountsProvider));
  s.tasks = _visibleTasks();

  const bool todayVisible = std::any_of(s.visibleDays.begin(), s.visibleDays.end(),
                                        [&](const DateTime& d) { return calendar_dates::sameDay(d, s.now); });
  if (todayVisible) s.sessions = valueOr(_container.read(todaySessionsProvider));

  std::set<std::string> seen;
  for (const DateTime& day : s.visibleDays) {
    const auto events = _container.read(externalEventsForDayProvider(day));
    if (events.hasError()) {
      if (isOfflineFailure(events.error())) s.eventsOffline = true;
      continue;
    }
    for (const auto& event : valueOr(events))
      if (seen.insert(event.id).second) s.events.push_back(event);
  }

  if (_selectedTaskId) {
    const std::vector<models::Task>* lists[] = {&s.tasks, allBacklog.valueOrNull(), s.completed.valueOrNull()};
    for (const auto* list : lists) {
      if (!list || s.shownTask) continue;
      for (const auto& task : *list)
        if (task.id == _selectedTaskId) {
          s.shownTask = task;
          break;
        }
    }
  }
  if (!s.shownTask) s.shownTask = TaskService::nearestTask(s.tasks, s.now);

  if (s.showsDetails()) {
    s.categories = valueOr(_container.read(categoriesProvider));
    const auto byId = _container.read(effectiveCategoriesProvider);
    if (byId.hasValue()) s.categoriesById = *byId.valueOrNull();
  }
  s.widths = _container.read(calendarLayoutProvider);
  if (_mode == CalendarViewMode::year) s.activity = valueOr(_container.read(yearActivityProvider(s.dayStart.year())));
  return s;
}

void CalendarModel::selectTask(const models::Task& task) {
  _selectedTaskId = task.id;
  _changed();
}

void CalendarModel::selectDay(const DateTime& day, std::optional<CalendarViewMode> mode) {
  _selectedDay = day.toLocal();
  _selectedTaskId.reset();
  if (mode) _mode = *mode;
  _stateChanged();
}

void CalendarModel::setMode(CalendarViewMode mode) {
  _mode = mode;
  _selectedTaskId.reset();
  _stateChanged();
}

void CalendarModel::navigate(int step) { selectDay(calendar_dates::navigate(_mode, _selectedDay, step)); }

void CalendarModel::today() { selectDay(DateTime::now()); }

void CalendarModel::setBacklogSource(std::string source) {
  _backlogSource = std::move(source);
  _stateChanged();
}

void CalendarModel::setShowDone(bool showDone) {
  _showDone = showDone;
  _changed();
}

void CalendarModel::setLeftWidth(double width) {
  if (_mounted) run(_container.read(calendarLayoutProvider.notifier()).setLeftWidth(width));
}

void CalendarModel::setRightWidth(double width) {
  if (_mounted) run(_container.read(calendarLayoutProvider.notifier()).setRightWidth(width));
}

Task<void> CalendarModel::refresh() {
  if (!_mounted || _refreshing) return nothing();
  _refreshing = true;
  _changed();
  std::weak_ptr<CalendarModel> weak = weak_from_this();
  auto done = [weak] {
    if (auto self = weak.lock()) {
      self->_refreshing = false;
      self->_changed();
    }
  };
  Refresher refresher = _container.read(dashboardRefreshProvider.notifier()).shared_from_this();
  return pullAll(shared_from_this(), _container.read(taskSyncIntegrationsProvider), std::move(refresher), std::move(done));
}

Task<void> CalendarModel::scheduleAsCopyAt(models::Task task, std::string copyId, DateTime start) {
  return _copyInTurn(std::move(task), std::move(copyId), TaskService::snapToGrid(start));
}

Task<void> CalendarModel::rescheduleTo(models::Task task, DateTime start) {
  return _writeInTurn(std::move(task), [start](Service service, models::Task stored) {
    return scheduleKeepingLength(std::move(service), std::move(stored), start);
  });
}

Task<void> CalendarModel::resizeTo(models::Task task, DateTime end) {
  // The grid shows the window it had when the gesture began; a write queued before this one (the details
  // panel moving the task to another day) may have changed it since. What the hand did is a change of
  // length, so that change is applied to the window as stored when this write's turn comes.
  std::optional<std::int64_t> lengthened;
  if (task.scheduledStart && task.scheduledEnd) lengthened = wall_clock::minutesBetween(*task.scheduledEnd, end);
  const std::optional<DateTime> shownStart = task.scheduledStart;
  return _writeInTurn(std::move(task), [end, lengthened, shownStart](Service service, models::Task stored) {
    if (lengthened && stored.scheduledStart && stored.scheduledEnd) {
      const DateTime start = *stored.scheduledStart;
      const DateTime resized = std::max(wall_clock::plusMinutes(*stored.scheduledEnd, *lengthened),
                                        wall_clock::plusMinutes(start, calendar_drag::kShortestMinutes));
      return service->scheduleTask(std::move(stored), start, resized);
    }
    const DateTime start = shownStart.value_or(stored.scheduledStart.value_or(end));
    return service->scheduleTask(std::move(stored), start, end);
  });
}

void CalendarModel::scheduleOnDay(models::Task task, DateTime day) {
  if (!_mounted || !_view.pickTime) return;
  int hour = 9, minute = 0;
  if (task.scheduledStart) {
    const CivilFields f = task.scheduledStart->toLocal().fields();
    hour = f.hour;
    minute = f.minute;
  }
  std::weak_ptr<CalendarModel> weak = weak_from_this();
  _view.pickTime(hour, minute, [weak, task = std::move(task), day](int h, int m) {
    auto self = weak.lock();
    if (!self || !self->isMounted()) return;
    const CivilFields d = day.toLocal().fields();
    const DateTime start = DateTime::local(d.year, d.month, d.day, h, m);
    if (TaskService::isExternalCardChip(task) || task.statusEnum() == models::TaskStatus::backlog)
      self->run(self->_copyInTurn(task, Uuid::v4(), start));
    else
      self->run(self->rescheduleTo(task, start));
  });
}

Task<void> CalendarModel::rescheduleTask(models::Task task, DateTime start, DateTime end) {
  return _writeInTurn(std::move(task), [start, end](Service service, models::Task stored) {
    return service->scheduleTask(std::move(stored), start, end);
  });
}

Task<void> CalendarModel::renameTask(models::Task task, std::string title) {
  return _writeInTurn(std::move(task), [title = std::move(title)](Service service, models::Task stored) {
    return service->renameTask(std::move(stored), title);
  });
}

Task<void> CalendarModel::changeCategory(models::Task task, std::shared_ptr<const models::Category> category) {
  return _writeInTurn(std::move(task), [category = std::move(category)](Service service, models::Task stored) {
    return service->updateCategory(std::move(stored), category);
  });
}

Task<void> CalendarModel::changePlanned(models::Task task, std::int64_t minutes) {
  return _writeInTurn(std::move(task), [minutes](Service service, models::Task stored) {
    return service->setPlannedDuration(std::move(stored), minutes);
  });
}

Task<void> CalendarModel::complete(models::Task task) {
  return _writeInTurn(std::move(task), [](Service service, models::Task stored) { return service->completeTask(std::move(stored)); });
}

Task<void> CalendarModel::reopen(models::Task task) {
  return _writeInTurn(std::move(task), [](Service service, models::Task stored) { return service->reopenTask(std::move(stored)); });
}

Task<void> CalendarModel::unschedule(models::Task task) {
  return _writeInTurn(std::move(task), [](Service service, models::Task stored) { return service->unscheduleTask(std::move(stored)); });
}

Task<void> CalendarModel::submitNewTask(std::string text) {
  constexpr const char* kBlanks = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return nothing();
  std::string title = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
  Refresher refresher = _container.read(dashboardRefreshProvider.notifier()).shared_from_this();
  return createThenClear(_container.read(taskServiceProvider), std::move(title), weak_from_this(), std::move(refresher));
}

Task<void> CalendarModel::_writeInTurn(models::Task task, Write write) {
  Service service = _container.read(taskServiceProvider);
  Refresher refresher = _container.read(dashboardRefreshProvider.notifier()).shared_from_this();
  // A task without an id is no stored task: nothing to wait for or read back.
  if (!task.id) return refreshAfter(write(std::move(service), std::move(task)), std::move(refresher));
  const std::string key = *task.id;
  return _turns.run<void>(key, [service, refresher, task = std::move(task), write = std::move(write)] {
    return refreshAfter(fromStored(service, task, write), refresher);
  });
}

Task<void> CalendarModel::_copyInTurn(models::Task task, std::string copyId, DateTime start) {
  Service service = _container.read(taskServiceProvider);
  Refresher refresher = _container.read(dashboardRefreshProvider.notifier()).shared_from_this();
  const std::string key = copyId;
  return _turns.run<void>(key, [service, refresher, task = std::move(task), copyId = std::move(copyId), start] {
    Task<models::Task> write = TaskService::isExternalCardChip(task) ? importAndSchedule(service, task, copyId, start)
                                                                     : scheduleCopy(service, task, copyId, start);
    return refreshAfter(std::move(write), refresher);
  });
}

void CalendarModel::run(Task<void> action) { spawn(std::move(action), kTag); }

void CalendarModel::run(Task<void> action, std::function<void(bool failed)> ended) {
  spawn(reporting(std::move(action), std::move(ended)), kTag);
}

bool CalendarModel::tourDue() {
  if (!_mounted || std::getenv("TOVRA_TEST_MODE")) return false;
  return !_container.read(calendarTourCompletedProvider);
}

void CalendarModel::completeTour() {
  if (_mounted) run(_container.read(calendarTourCompletedProvider.notifier()).completeTour());
}

models::Task CalendarModel::chipFor(const models::ExternalTaskCard& card) {
  models::Task chip;
  chip.id = std::string(TaskService::kExternalCardChipPrefix) + card.provider + ":" + card.id;
  chip.status = "backlog";
  chip.title = card.title;
  chip.notes = card.description;
  chip.externalProvider = card.provider;
  chip.externalEventId = card.id;
  return chip;
}

}  // namespace tovra
