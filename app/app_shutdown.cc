#include "app/app_shutdown.h"

#include <exception>
#include <memory>
#include <string>

#include "app/core/async/capture_failure.h"
#include "app/core/async/timeout.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/log_failure.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/platform/state/provider_container.h"
#include "app/providers/analytics/analytics_providers.h"
#include "app/providers/core_providers.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/tracking/tracking_service.h"
#include "app/store/app_repository.h"

namespace tovra {
namespace {

Task<void> stopTracking(ProviderContainer* container) {
  // Never built: nothing was tracked, and building it now would only start work to undo.
  if (!container->exists(trackingServiceProvider)) co_return;
  std::shared_ptr<TrackingService> tracking = container->read(trackingServiceProvider);
  co_await tracking->stop();
}

// Keeps the repository alive for as long as the flush runs, which may be past the time-out.
Task<void> flushQueueOf(std::shared_ptr<AppRepository> repository) { co_await repository->flushOfflineQueue(); }

Task<void> flushUploadQueue(ProviderContainer* container) {
  std::shared_ptr<AppRepository> repository = container->read(appRepositoryProvider);
  co_await withTimeout(flushQueueOf(std::move(repository)), AppShutdown::kFlushLimit, AppShutdown::kTag);
}

// Its own copy of the seams: the flush may run on past the time-out and the graph.
Task<void> flushAnalyticsOf(AppAnalytics analytics) { co_await analytics.flush(); }

Task<void> flushAnalytics(ProviderContainer* container) {
  co_await withTimeout(flushAnalyticsOf(container->read(appAnalyticsProvider)), AppShutdown::kAnalyticsFlushLimit,
                       AppShutdown::kTag);
}

Task<void> flushPreferences(PreferencesStore* preferences) {
  if (preferences == nullptr) co_return;
  co_await withTimeout(preferences->flush(), AppShutdown::kPreferencesFlushLimit, AppShutdown::kTag);
}

Task<void> disposeContainer(ProviderContainer* container) {
  container->dispose();
  co_return;
}

Task<void> runStep(std::string name, Task<void> step) {
  std::exception_ptr failure = co_await captureFailure(std::move(step));
  logFailure(AppShutdown::kTag, name + " failed", failure);
}

}  // namespace

Task<void> AppShutdown::run(ProviderContainer& container) {
  AppLogger::info(kTag, "Shutting down");
  ProviderContainer* graph = &container;
  // Read before the graph goes; the store itself outlives the graph.
  PreferencesStore* preferences = nullptr;
  try {
    preferences = graph->read(sharedPreferencesProvider);
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "No preferences store to flush", e.what());
  }
  co_await runStep("stopTracking", stopTracking(graph));
  co_await runStep("flushUploadQueue", flushUploadQueue(graph));
  co_await runStep("flushAnalytics", flushAnalytics(graph));
  co_await runStep("disposeContainer", disposeContainer(graph));
  co_await runStep("flushPreferences", flushPreferences(preferences));
}

}  // namespace tovra
