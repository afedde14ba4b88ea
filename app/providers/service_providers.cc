#include "app/providers/service_providers.h"

#include <chrono>
#include <exception>
#include <utility>
#include <vector>

#include "app/core/async/scheduler.h"
#include "app/core/async/spawn.h"
#include "app/core/log/app_logger.h"
#include "app/platform/state/retry_policy.h"
#include "app/providers/analytics/analytics_providers.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/data_providers.h"
#include "app/providers/integrations/integration_provider_table.h"
#include "app/services/analytics/analytics_service.h"
#include "app/services/aggregation/daily_summary_catch_up.h"
#include "app/services/analytics/daily_usage_reporter.h"
#include "app/services/settings/data_preferences_notifier.h"
#include "app/services/settings/feedback_service.h"
#include "app/services/settings/startup_service.h"
#include "app/services/tasks/task_service.h"
#include "app/services/tasks/task_sync_integration.h"
#include "app/store/app_repository.h"

namespace tovra {
namespace {

Task<std::vector<models::AppSession>> localSessions(std::shared_ptr<AppRepository> repository, RecordQuery query) {
  co_return co_await repository->get<models::AppSession>(std::move(query), ReadPolicy::localOnly);
}

// Holds the reporter for as long as a report runs, even past the provider's disposal.
Task<void> reportYesterday(std::shared_ptr<DailyUsageReporter> reporter) { co_await reporter->reportYesterday(); }

// The days the catch-up noted and has not read yet: they outlive a catch-up made again with the
// repository, so that the next one reads them.
const Provider<std::shared_ptr<DailySummaryCatchUp::NotedDays>> notedSummaryDaysProvider(
    [](Ref&) { return std::make_shared<DailySummaryCatchUp::NotedDays>(); }, {.name = "notedSummaryDaysProvider"});

}  // namespace

const Provider<std::shared_ptr<FeedbackService>> feedbackServiceProvider(
    [](Ref& ref) {
      return std::make_shared<FeedbackService>(FeedbackService::repositoryStore(ref.watch(appRepositoryProvider)),
                                               currentUserIdOf(ref.read(supabaseServiceProvider)));
    },
    {.name = "feedbackServiceProvider"});

const Provider<std::shared_ptr<StartupService>> startupServiceProvider(
    [](Ref&) { return std::make_shared<StartupService>(); }, {.name = "startupServiceProvider"});

const Provider<std::vector<std::shared_ptr<TaskSyncIntegration>>> calendarSyncIntegrationsProvider(
    [](Ref& ref) { return syncServicesOf(ref, IntegrationKind::calendar); }, {.name = "calendarSyncIntegrationsProvider"});

const Provider<std::vector<std::shared_ptr<TaskSyncIntegration>>> taskTrackerSyncIntegrationsProvider(
    [](Ref& ref) { return syncServicesOf(ref, IntegrationKind::trackerSync); },
    {.name = "taskTrackerSyncIntegrationsProvider"});

const Provider<std::vector<std::shared_ptr<TaskSyncIntegration>>> taskSyncIntegrationsProvider(
    [](Ref& ref) {
      std::vector<std::shared_ptr<TaskSyncIntegration>> all = ref.watch(calendarSyncIntegrationsProvider);
      const std::vector<std::shared_ptr<TaskSyncIntegration>>& trackers = ref.watch(taskTrackerSyncIntegrationsProvider);
      all.insert(all.end(), trackers.begin(), trackers.end());
      return all;
    },
    {.name = "taskSyncIntegrationsProvider"});

const Provider<std::shared_ptr<TaskService>> taskServiceProvider(
    [](Ref& ref) {
      return std::make_shared<TaskService>(ref.watch(appRepositoryProvider), ref.watch(taskSyncIntegrationsProvider),
                                           currentUserIdOf(ref.read(supabaseServiceProvider)));
    },
    {.name = "taskServiceProvider"});

const FutureProvider<PackageInfo> packageInfoProvider(
    [](Ref) -> Task<PackageInfo> {
      try {
        co_return PackageInfo::current();
      } catch (const std::exception& e) {
        AppLogger::warning("Providers", "Failed to read the app version", e.what());
        throw;
      }
    },
    {.name = "packageInfoProvider", .autoDispose = true, .retry = noRetry});

const Provider<std::shared_ptr<DailyUsageReporter>> dailyUsageReporterProvider(
    [](Ref& ref) {
      PreferencesStore* preferences = ref.watch(sharedPreferencesProvider);
      std::shared_ptr<AppRepository> repository = ref.watch(appRepositoryProvider);
      std::shared_ptr<AnalyticsService> analytics = ref.watch(analyticsServiceProvider);
      Ref categories = ref;
      // The reporter holds the service by reference: it keeps it for as long as it lives.
      std::shared_ptr<DailyUsageReporter> reporter(
          new DailyUsageReporter(
              *preferences, [repository](RecordQuery query) { return localSessions(repository, std::move(query)); },
              [categories] { return categories.read(effectiveCategoriesProvider.future()); }, *analytics),
          [analytics](DailyUsageReporter* gone) { delete gone; });
      std::weak_ptr<DailyUsageReporter> weak = reporter;
      auto timer = std::make_shared<PeriodicTimer>(std::chrono::hours(1), [weak] {
        if (auto alive = weak.lock()) spawn(reportYesterday(std::move(alive)), DailyUsageReporter::kTag);
      });
      ref.onDispose([timer] { timer->stop(); });
      return reporter;
    },
    {.name = "dailyUsageReporterProvider"});

const Provider<std::shared_ptr<DailySummaryCatchUp>> dailySummaryCatchUpProvider(
    [](Ref& ref) {
      Ref graph = ref;
      auto refresh = [graph] {
        if (graph.mounted()) graph.read(dashboardRefreshProvider.notifier()).triggerRefresh();
      };
      return DailySummaryCatchUp::create(ref.watch(appRepositoryProvider), refresh, ref.read(notedSummaryDaysProvider));
    },
    {.name = "dailySummaryCatchUpProvider"});

const NotifierProvider<DataPreferencesNotifier> dataPreferencesProvider(
    [](Ref& ref) {
      return std::make_shared<DataPreferencesNotifier>(*ref.watch(sharedPreferencesProvider),
                                                       ref.watch(supabaseServiceProvider));
    },
    {.name = "dataPreferencesProvider"});

}  // namespace tovra
