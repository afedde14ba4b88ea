#include "app/providers/service_providers.h"

#include <exception>
#include <utility>

#include "app/core/log/app_logger.h"
#include "app/platform/state/retry_policy.h"
#include "app/providers/core_providers.h"
#include "app/services/data_preferences_notifier.h"
#include "app/services/feedback_service.h"
#include "app/services/startup_service.h"
#include "app/services/integrations/task_sync_integration.h"
#include "app/services/task_service.h"

namespace tovra {

const Provider<std::shared_ptr<FeedbackService>> feedbackServiceProvider(
    [](Ref& ref) {
      return std::make_shared<FeedbackService>(FeedbackService::repositoryStore(ref.watch(appRepositoryProvider)),
                                               currentUserIdOf(ref.read(supabaseServiceProvider)));
    },
    {.name = "feedbackServiceProvider"});

const Provider<std::shared_ptr<StartupService>> startupServiceProvider(
    [](Ref&) { return std::make_shared<StartupService>(); }, {.name = "startupServiceProvider"});

const Provider<std::vector<std::shared_ptr<TaskSyncIntegration>>> taskSyncIntegrationsProvider(
    [](Ref&) { return std::vector<std::shared_ptr<TaskSyncIntegration>>{}; }, {.name = "taskSyncIntegrationsProvider"});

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

const NotifierProvider<DataPreferencesNotifier> dataPreferencesProvider(
    [](Ref& ref) {
      return std::make_shared<DataPreferencesNotifier>(*ref.watch(sharedPreferencesProvider),
                                                       ref.watch(supabaseServiceProvider));
    },
    {.name = "dataPreferencesProvider"});

}  // namespace tovra
