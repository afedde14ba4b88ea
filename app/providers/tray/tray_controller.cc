#include "app/providers/tray/tray_controller.h"

#include <chrono>
#include <exception>
#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/async/spawn.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/error_text.h"
#include "app/core/log/log_failure.h"
#include "app/i18n/locale_settings.h"
#include "app/platform/channels/window_control_service.h"
#include "app/platform/state/provider_error.h"
#include "app/platform/tray/tray_service.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/onboarding_completed_notifier.h"
#include "app/providers/data_providers.h"
#include "app/providers/service_providers.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/providers/tray/menu_bar_display_mode_notifier.h"
#include "app/providers/tray/tray_menu_builder.h"
#include "app/providers/tray/tray_menu_data.h"
#include "app/services/sessions/chart_data_helper.h"
#include "app/services/tasks/task_service.h"

namespace tovra {

namespace {

// Runs one of the controller's actions for a tray click, unless the controller is gone.
Task<void> completeAndRefresh(Ref ref, models::Task task) {
  std::shared_ptr<TaskService> tasks = ref.read(taskServiceProvider);
  co_await tasks->completeTask(std::move(task));
  ref.read(dashboardRefreshProvider.notifier()).triggerRefresh();
}

template <typename Action>
std::function<void()> bound(std::weak_ptr<TrayController> weak, Action action) {
  return [weak, action] {
    if (auto self = weak.lock()) spawn(action(self), TrayController::kTag);
  };
}

}  // namespace

TrayController::TrayController(Ref ref, std::shared_ptr<TrayService> tray, std::shared_ptr<WindowControlService> window)
    : _ref(std::move(ref)), _tray(std::move(tray)), _window(std::move(window)) {}

Task<void> TrayController::init() {
  if (_initialized) co_return;
  _initialized = true;
  std::weak_ptr<TrayController> weak = weak_from_this();
  _tray->onToggleTracking = bound(weak, [](auto self) { return self->_toggleTracking(); });
  _tray->onCompleteCurrentTask = bound(weak, [](auto self) { return self->_completeCurrentTask(); });
  _tray->onCompleteTask = [weak](std::string taskId) {
    if (auto self = weak.lock()) spawn(self->_completeTaskWithId(std::move(taskId)), kTag);
  };
  _tray->onCreateTask = bound(weak, [](auto self) { return self->_openAt(AppSection::calendar); });
  _tray->onOpenSettings = bound(weak, [](auto self) { return self->_openAt(AppSection::settings); });
  _tray->onOpenApp = [weak] {
    if (auto self = weak.lock()) spawn(self->_window->showWindow(), kTag);
  };
  _tray->onQuit = bound(weak, [](auto self) { return self->_quit(); });
  _tray->init();
  auto self = shared_from_this();
  co_await self->refreshMenu();
}

Task<void> TrayController::refreshMenu() {
  if (!_initialized) co_return;
  auto self = shared_from_this();
  std::exception_ptr failure = co_await captureFailure(self->_refresh());
  // The graph went away under the refresh (the app is quitting): nothing is left to show.
  if (failureIs<ProviderDisposedError>(failure)) co_return;
  logFailure(kTag, "Failed to refresh tray menu", failure);
}

Task<void> TrayController::_refresh() {
  auto self = shared_from_this();
  Ref ref = _ref;
  const DateTime now = DateTime::now();
  const DateTime dayStart = now.startOfLocalDay();
  const DateTime dayEnd = now.startOfNextLocalDay();

  std::shared_ptr<TaskService> tasks = ref.read(taskServiceProvider);
  std::vector<models::Task> today = co_await tasks->getTasksInRange(dayStart, dayEnd);
  self->_todayTasks = today;

  Task<std::vector<models::AppSession>> readingSessions = ref.read(todaySessionsProvider.future());
  std::vector<models::AppSession> sessions = co_await std::move(readingSessions);
  Task<std::vector<models::AppSession>> readingHistory = ref.read(recentHistoricalSessionsProvider.future());
  std::vector<models::AppSession> history = co_await std::move(readingHistory);
  Task<CategoryMap> readingCategories = ref.read(effectiveCategoriesProvider.future());
  CategoryMap categories = co_await std::move(readingCategories);

  TrayMenuData data;
  data.tasks = std::move(today);
  data.now = now;
  data.trackedSecondsToday = ChartDataHelper::trackedSecondsForRange(sessions, dayStart, dayEnd);
  data.focusScore = ChartDataHelper::calculateTodayMetrics(sessions, &categories, &history).score;
  data.isTracking = ref.read(trackingStateProvider);
  data.canStartTracking = ref.read(onboardingCompletedProvider);
  const MenuBarDisplayMode mode = ref.read(menuBarDisplayModeProvider);

  const Translations& tr = t();
  self->_tray->update(buildTrayMenu(data, tr));
  self->_tray->setTitle(trayTitleFor(mode, data, tr));
}

Task<void> TrayController::disposeTray() {
  if (_initialized) _tray->dispose();
  co_return;
}

Task<void> TrayController::_toggleTracking() {
  Ref ref = _ref;
  std::shared_ptr<TrackingStateNotifier> tracking = ref.read(trackingStateProvider.notifier()).shared_from_this();
  // Before the first-run flow has set the storage choice, what is tracked would go up under the default
  // one whatever the user then picks; the flow starts tracking itself when it ends.
  if (!ref.read(trackingStateProvider) && !ref.read(onboardingCompletedProvider)) {
    AppLogger::info(kTag, "Tracking starts once onboarding is completed");
    co_return;
  }
  co_await tracking->toggleTracking();
}

Task<void> TrayController::_completeCurrentTask() {
  auto self = shared_from_this();
  TrayMenuData data;
  data.tasks = _todayTasks;
  data.now = DateTime::now();
  std::optional<models::Task> current = data.currentTask();
  if (!current) co_return;
  co_await self->_complete(std::move(*current));
}

Task<void> TrayController::_completeTaskWithId(std::string taskId) {
  auto self = shared_from_this();
  for (const models::Task& task : _todayTasks) {
    if (task.id == taskId) {
      models::Task found = task;
      co_await self->_complete(std::move(found));
      co_return;
    }
  }
  AppLogger::warning(kTag, "Tray asked to complete unknown task " + taskId);
}

Task<void> TrayController::_complete(models::Task task) {
  std::exception_ptr failure = co_await captureFailure(completeAndRefresh(_ref, std::move(task)));
  if (failure) AppLogger::warning(kTag, "Failed to complete task from tray", errorText(failure));
}

// A task, like every click's action: reading the graph throws once it is gone.
Task<void> TrayController::_openAt(AppSection section) {
  spawn(_window->showWindow(), kTag);
  Ref ref = _ref;
  ref.read(pendingNavigationProvider.notifier()).set(section);
  co_return;
}

// Asked first: the runner gives up the application name at once, so that a start during the quit runs a
// program of its own, and its shutdown stops tracking as its first step, storing the session.
Task<void> TrayController::_quit() {
  auto self = shared_from_this();
  std::shared_ptr<WindowControlService> window = _window;
  co_await window->quitApp();
  co_await self->disposeTray();
}

}  // namespace tovra
