#include "app/providers/dashboard_shell.h"

#include <chrono>
#include <exception>
#include <stdexcept>
#include <utility>

#include <glib.h>

#include "app/core/async/spawn.h"
#include "app/core/async/timeout.h"
#include "app/core/log/app_logger.h"
#include "app/core/time/date_time.h"
#include "app/models/app_session.h"
#include "app/models/category.h"
#include "app/models/daily_summary.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/models/tracking_rule.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/providers/aggregation_service_provider.h"
#include "app/providers/analytics/analytics_providers.h"
#include "app/providers/backup_providers.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/service_providers.h"
#include "app/providers/restore_at_start_notice.h"
#include "app/providers/restore_on_sign_in.h"
#include "app/providers/storage_choice_reminder.h"
#include "app/providers/tour_completed_notifier.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/aggregation/aggregation_service.h"
#include "app/services/aggregation/daily_summary_catch_up.h"
#include "app/services/auth/supabase_service.h"
#include "app/services/backup/backup_service.h"
#include "app/services/onboarding/onboarding_rule_seeder.h"
#include "app/services/settings/data_preferences_notifier.h"
#include "app/services/tasks/task_service.h"
#include "app/services/tracking/tracking_service.h"
#include "app/store/app_repository.h"

namespace tovra {

namespace {

constexpr auto kFlushLimit = std::chrono::seconds(5);
constexpr int kRebuiltDays = 7;

int indexOf(AppSection section) {
  switch (section) {
    case AppSection::reports:
      return DashboardShell::kReports;
    case AppSection::categories:
      return DashboardShell::kCategories;
    case AppSection::calendar:
      return DashboardShell::kCalendar;
    case AppSection::settings:
      return DashboardShell::kSettings;
    case AppSection::integrations:
      return DashboardShell::kIntegrations;
  }
  return DashboardShell::kDashboard;
}

// A repository call that keeps the repository alive for as long as it runs.
Task<void> rebuildDayOf(std::shared_ptr<AppRepository> repository, PreferencesStore* preferences,
                        AggregationService aggregation, std::string userId, DateTime day) {
  co_await aggregation.rebuildDay(*repository, *preferences, std::move(userId), day);
}

Task<void> rebuildTodayThenRefresh(std::shared_ptr<DashboardShell> shell, std::shared_ptr<AppRepository> repository,
                                   PreferencesStore* preferences, AggregationService aggregation, std::string userId,
                                   DateTime day, ProviderContainer* container) {
  co_await rebuildDayOf(std::move(repository), preferences, std::move(aggregation), std::move(userId), day);
  if (shell->isMounted()) container->read(dashboardRefreshProvider.notifier()).triggerRefresh();
}

Task<void> flushQueueOf(std::shared_ptr<AppRepository> repository) { co_await repository->flushOfflineQueue(); }

// Keeps `hold` until `task` has ended.
Task<void> holding(std::shared_ptr<void> hold, Task<void> task) { co_await std::move(task); }

}  // namespace

std::shared_ptr<DashboardShell> DashboardShell::create(ProviderContainer& container, View view) {
  std::shared_ptr<DashboardShell> shell(new DashboardShell(container, std::move(view)));
  shell->logCurrentScreen();
  shell->_listen();
  return shell;
}

DashboardShell::DashboardShell(ProviderContainer& container, View view)
    : _container(container), _view(std::move(view)) {}

DashboardShell::~DashboardShell() = default;

void DashboardShell::unmount() {
  _mounted = false;
  _subscriptions.clear();
}

ProviderContainer& DashboardShell::_graph() {
  if (!_mounted) throw std::logic_error("The dashboard shell is no longer shown");
  return _container;
}

void DashboardShell::_listen() {
  std::weak_ptr<DashboardShell> weak = weak_from_this();
  _subscriptions.push_back(_container.listen(tourCompletedProvider, [weak](bool previous, bool next) {
    if (auto self = weak.lock()) self->_onTourCompleted(previous, next);
  }));
  _subscriptions.push_back(_container.listen(
      pendingNavigationProvider, [weak](const std::optional<AppSection>&, const std::optional<AppSection>& next) {
        if (auto self = weak.lock()) self->_onNavigationRequest(next);
      }));
}

void DashboardShell::_onNavigationRequest(const std::optional<AppSection>& request) {
  if (!request || !_mounted) return;
  selectNav(indexOf(*request));
  _container.read(pendingNavigationProvider.notifier()).set(std::nullopt);
}

void DashboardShell::_onTourCompleted(bool previous, bool next) {
  // Only a reset (from the help page) replays the tour, on the dashboard.
  if (!(previous && !next) || !_mounted) return;
  _selectedIndex = kDashboard;
  if (_view.rebuild) _view.rebuild();
  if (_view.showTour) _view.showTour();
}

int DashboardShell::highlightedIndex() {
  if (_selectedIndex == kSettings && _graph().read(settingsSectionProvider) == SettingsSection::account)
    return kProfile;
  return _selectedIndex;
}

std::string DashboardShell::screenNameFor(int selectedIndex, SettingsSection section) {
  switch (selectedIndex) {
    case kReports:
      return "ReportsScreen";
    case kCategories:
      return "CategoriesScreen";
    case kSettings:
      return section == SettingsSection::account ? "ProfileScreen" : "SettingsScreen";
    case kCalendar:
      return "CalendarScreen";
    case kIntegrations:
      return "IntegrationsScreen";
    case kProjects:
      return "ProjectsScreen";
    default:
      return "DashboardScreen";
  }
}

std::string DashboardShell::currentScreenName() {
  const SettingsSection section =
      _selectedIndex == kSettings ? _graph().read(settingsSectionProvider) : SettingsSection::general;
  return screenNameFor(_selectedIndex, section);
}

std::vector<int> DashboardShell::topIndices(bool enableProjects) {
  if (enableProjects) return {kDashboard, kReports, kCalendar, kCategories, kProjects, kIntegrations};
  return {kDashboard, kReports, kCalendar, kCategories, kIntegrations};
}

std::string DashboardShell::initialsFor(const std::optional<std::string>& email) {
  if (!email || email->empty() || !g_utf8_validate(email->data(), static_cast<gssize>(email->size()), nullptr))
    return "U";
  const char* start = email->c_str();
  const char* end = g_utf8_offset_to_pointer(start, std::min<glong>(2, g_utf8_strlen(start, -1)));
  gchar* upper = g_utf8_strup(start, end - start);
  std::string initials(upper);
  g_free(upper);
  return initials;
}

std::string DashboardShell::userLabelFor(const std::optional<std::string>& email, const std::string& offlineText) {
  return email && !email->empty() ? *email : offlineText;
}

void DashboardShell::selectNav(int index) {
  if (!_mounted) return;
  auto& section = _container.read(settingsSectionProvider.notifier());
  if (index == kProfile) {
    section.set(SettingsSection::account);
  } else if (index == kSettings && section.state() == SettingsSection::account) {
    // Settings after the profile opens the general page.
    section.set(SettingsSection::general);
  }
  _selectedIndex = index == kProfile ? kSettings : index;
  if (_view.rebuild) _view.rebuild();
  logCurrentScreen();
}

void DashboardShell::logCurrentScreen() { _container.read(screenAnalyticsProvider).trackScreen(currentScreenName()); }

void DashboardShell::toggleTracking() {
  if (!_mounted) return;
  auto& tracking = _container.read(trackingStateProvider.notifier());
  const bool enabled = !tracking.state();
  _container.read(screenAnalyticsProvider).trackFeatureUse("tracking_toggle", {{"enabled", enabled ? "true" : "false"}});
  spawn(tracking.toggleTracking(), kTag);
}

void DashboardShell::frameEnded() {
  if (_frameSeen) return;
  _frameSeen = true;
  spawn(firstFrame(), kTag);
}

Task<void> DashboardShell::firstFrame() { return _firstFrame(shared_from_this()); }
Task<void> DashboardShell::pregenerateWeeklyStats() { return _pregenerate(shared_from_this()); }
Task<void> DashboardShell::remindOfUnknownStorageChoice() { return _remindOfStorageChoice(shared_from_this()); }
Task<void> DashboardShell::signOut() { return _signOut(shared_from_this()); }

Task<void> DashboardShell::_firstFrame(std::shared_ptr<DashboardShell> self) {
  if (!self->_mounted) co_return;
  if (self->_view.ensureAccessibilityPermission) co_await self->_view.ensureAccessibilityPermission();
  if (!self->_mounted) co_return;
  // A restore applied for the account that just signed in replaces the records first.
  co_await self->_container.read(restoreOnSignInProvider)->settled();
  if (!self->_mounted) co_return;
  ProviderContainer& graph = self->_container;
  // Tracking the user switched off stays off, across restarts and sign-ins.
  if (!graph.read(trackingStateProvider) && TrackingStateNotifier::switchedOn(*graph.read(sharedPreferencesProvider)))
    spawn(graph.read(trackingStateProvider.notifier()).toggleTracking(), kTag);
  spawn(_pregenerate(self), kTag);
  self->_tellOfRestoreAtStart();
  // One a later reopening swaps in (a cache clear's) is told when it is.
  std::weak_ptr<DashboardShell> weak = self;
  self->_subscriptions.push_back(
      graph.listen(restoreNoticeProvider, [weak](PendingRestoreOutcome::Kind, PendingRestoreOutcome::Kind) {
        if (auto shell = weak.lock(); shell && shell->_mounted) shell->_tellOfRestoreAtStart();
      }));
  spawn(_remindOfStorageChoice(self), kTag);
  if (!graph.read(tourCompletedProvider) && self->_mounted && self->_view.showTour) self->_view.showTour();
}

Task<void> DashboardShell::_remindOfStorageChoice(std::shared_ptr<DashboardShell> self) {
  ProviderContainer* graph = &self->_graph();
  auto unknown = [graph] {
    return !graph->read(dataPreferencesProvider).known && !graph->read(storageChoiceReminderGivenProvider);
  };
  if (!unknown()) co_return;
  // The sign-in's look in the upload queue and on the backend may still find it.
  co_await graph->read(dataPreferencesProvider.notifier()).recoverFromBackend();
  if (!self->_mounted || !unknown() || !self->_view.showToast) co_return;
  graph->read(storageChoiceReminderGivenProvider.notifier()).set(true);
  std::weak_ptr<DashboardShell> weak = self;
  self->_view.showToast(storageChoiceReminder([weak] {
    if (auto shell = weak.lock()) shell->_openDataSettings();
  }));
}

void DashboardShell::_tellOfRestoreAtStart() {
  ProviderContainer& graph = _graph();
  if (!_view.showToast) return;
  const PendingRestoreOutcome::Kind kind = graph.read(restoreNoticeProvider);
  std::optional<ToastRequest> notice = restoreAtStartNotice(kind);
  if (!notice) return;
  graph.read(restoreNoticeProvider.notifier()).set(PendingRestoreOutcome::Kind::none);
  _view.showToast(std::move(*notice));
  if (kind == PendingRestoreOutcome::Kind::applied) spawn(graph.read(backupServiceProvider)->appliedRestoreTold(), kTag);
}

void DashboardShell::_openDataSettings() {
  if (!_mounted) return;
  _container.read(settingsSectionProvider.notifier()).set(SettingsSection::data);
  selectNav(kSettings);
}

Task<void> DashboardShell::_pregenerate(std::shared_ptr<DashboardShell> self) {
  ProviderContainer& graph = self->_graph();
  const std::optional<BackendUser> user = graph.read(supabaseServiceProvider)->currentUser();
  if (!user) co_return;
  std::shared_ptr<AppRepository> repository = graph.read(appRepositoryProvider);
  PreferencesStore* preferences = graph.read(sharedPreferencesProvider);
  const AggregationService aggregation = graph.read(aggregationServiceProvider);
  const DateTime now = DateTime::now();

  spawn(_reread(self, user->id), kTag);
  // The rebuilds upload the hours not sent yet, one block after another: the days' summaries are read
  // again once all have gone up, not between two blocks of a day.
  std::shared_ptr<void> hold = graph.read(dailySummaryCatchUpProvider)->holdReads();
  // Six days back to today, side by side; only today's completion refreshes the screens. Calendar days,
  // not 24-hour steps: next to a 23- or 25-hour day those would miss a day and rebuild another twice.
  const DateTime today = now.startOfLocalDay();
  for (int k = kRebuiltDays - 1; k >= 1; --k) {
    spawn(holding(hold, rebuildDayOf(repository, preferences, aggregation, user->id, today.addDays(-k))), kTag);
  }
  spawn(holding(hold, rebuildTodayThenRefresh(self, repository, preferences, aggregation, user->id, now, &graph)), kTag);
}

Task<void> DashboardShell::_reread(std::shared_ptr<DashboardShell> self, std::string userId) {
  try {
    ProviderContainer& graph = self->_graph();
    std::shared_ptr<AppRepository> repository = graph.read(appRepositoryProvider);
    PreferencesStore* preferences = graph.read(sharedPreferencesProvider);

    co_await repository->get<models::Category>();
    const auto localRules = co_await repository->get<models::TrackingRule>(ReadPolicy::localOnly);
    const auto rules = co_await repository->get<models::TrackingRule>();
    const int repaired = co_await OnboardingRuleSeeder::repairMisSeededRulesOnce(*repository, *preferences, userId);
    if (self->_mounted && (repaired > 0 || localRules.size() != rules.size())) {
      std::shared_ptr<TrackingService> tracking = self->_graph().read(trackingServiceProvider);
      co_await tracking->refreshRules();
    }
    co_await repository->get<models::AppSession>();
    co_await repository->get<models::DailySummary>();
    co_await repository->get<models::HourlyCategoryAggregate>();
    std::shared_ptr<TaskService> tasks = self->_graph().read(taskServiceProvider);
    co_await tasks->revertStaleScheduledTasks();
    if (self->_mounted) self->_container.read(dashboardRefreshProvider.notifier()).triggerRefresh();
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Error syncing data from Supabase on startup", e.what());
  }
}

Task<void> DashboardShell::_signOut(std::shared_ptr<DashboardShell> self) {
  ProviderContainer& graph = self->_graph();
  std::shared_ptr<SupabaseService> account = graph.read(supabaseServiceProvider);
  if (self->_view.openSignOutDialog) self->_view.openSignOutDialog();
  try {
    // The running session is stored under the user it belongs to before anything else.
    std::shared_ptr<TrackingStateNotifier> tracking = graph.read(trackingStateProvider.notifier()).shared_from_this();
    co_await tracking->stopTracking();
    if (const std::optional<BackendUser> user = account->currentUser()) {
      std::shared_ptr<AppRepository> repository = graph.read(appRepositoryProvider);
      PreferencesStore* preferences = graph.read(sharedPreferencesProvider);
      co_await rebuildDayOf(repository, preferences, graph.read(aggregationServiceProvider), user->id, DateTime::now());
      co_await withTimeout(flushQueueOf(repository), kFlushLimit, kTag);
    }
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Error during logout sync", e.what());
  }
  if (self->_mounted && self->_view.closeSignOutDialog) self->_view.closeSignOutDialog();
  co_await account->signOut();
}

}  // namespace tovra
