#include "app/providers/local_data_reset.h"

#include <exception>

#include "app/config/app_config.h"
#include "app/core/async/capture_failure.h"
#include "app/core/log/log_failure.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/store/app_repository.h"

namespace tovra {

Task<void> LocalDataReset::clear() {
  Ref ref = _ref;
  return _flight.run([ref] { return _clear(ref); });
}

namespace {

constexpr const char* kTag = "LocalDataReset";

// The new repository comes with a new tracking service that does not sample: tracking that ran before
// the clearing goes on over the new records, unless the user switched it off meanwhile.
Task<void> resumeTracking(Ref ref) {
  if (!ref.mounted() || ref.read(trackingStateProvider)) co_return;
  if (!TrackingStateNotifier::switchedOn(*ref.read(sharedPreferencesProvider))) co_return;
  std::shared_ptr<TrackingStateNotifier> tracking = ref.read(trackingStateProvider.notifier()).shared_from_this();
  const std::exception_ptr failure = co_await captureFailure(tracking->toggleTracking());
  logFailure(kTag, "Could not resume tracking after clearing the local data", failure);
}

}  // namespace

Task<void> LocalDataReset::_clear(Ref ref) {
  // Taken before anything is cleared: the readers of the counter stay the same.
  DashboardRefreshNotifier& refresh = ref.read(dashboardRefreshProvider.notifier());
  std::shared_ptr<AppRepository> repository = ref.read(appRepositoryProvider);
  // The running session ends in the records it belongs to, before they are closed; the user's switch
  // stays as it is.
  const bool wasTracking = ref.read(trackingStateProvider);
  if (wasTracking) {
    std::shared_ptr<TrackingStateNotifier> tracking = ref.read(trackingStateProvider.notifier()).shared_from_this();
    co_await tracking->stopTracking();
  }
  const std::exception_ptr failure = co_await captureFailure(repository->clearAllLocalData());
  // Configured again even when the files could not be moved: the old repository is closed, and the
  // files left in place open as they are.
  co_await AppRepository::configure(SUPABASE_ANON_KEY(), SUPABASE_URL());
  ref.invalidate(appRepositoryProvider);
  refresh.triggerRefresh();
  if (wasTracking) co_await resumeTracking(ref);
  if (failure) std::rethrow_exception(failure);
}

const Provider<std::shared_ptr<LocalDataReset>> localDataResetProvider(
    [](Ref& ref) { return std::make_shared<LocalDataReset>(ref); }, {.name = "localDataResetProvider"});

}  // namespace tovra
