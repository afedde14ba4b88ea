#include "app/providers/repository_reopen.h"

#include <exception>

#include "app/config/app_config.h"
#include "app/core/async/capture_failure.h"
#include "app/core/async/turn_queue.h"
#include "app/core/log/log_failure.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/providers/aggregation_service_provider.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/restore_at_start_notice.h"
#include "app/providers/restore_on_sign_in.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/tracking/open_session_repair.h"
#include "app/store/app_repository.h"

namespace tovra {
namespace {

constexpr const char* kTag = "RepositoryReopen";
using Kind = PendingRestoreOutcome::Kind;

// The new repository comes with a new tracking service that does not sample: tracking that ran before
// goes on over the new records, unless the user switched it off meanwhile.
Task<void> resumeTracking(Ref ref) {
  if (!ref.mounted() || ref.read(trackingStateProvider)) co_return;
  if (!TrackingStateNotifier::switchedOn(*ref.read(sharedPreferencesProvider))) co_return;
  std::shared_ptr<TrackingStateNotifier> tracking = ref.read(trackingStateProvider.notifier()).shared_from_this();
  const std::exception_ptr failure = co_await captureFailure(tracking->toggleTracking());
  logFailure(kTag, "Could not resume tracking over the reopened records", failure);
}

}  // namespace

static Task<void> reopenNow(Ref ref, std::function<Task<void>(std::shared_ptr<AppRepository>)> closeDown) {
  // Taken before anything closes: the readers of the counter stay the same.
  DashboardRefreshNotifier& refresh = ref.read(dashboardRefreshProvider.notifier());
  std::shared_ptr<AppRepository> repository = ref.read(appRepositoryProvider);
  const bool wasTracking = ref.read(trackingStateProvider);
  if (wasTracking) {
    std::shared_ptr<TrackingStateNotifier> tracking = ref.read(trackingStateProvider.notifier()).shared_from_this();
    co_await tracking->stopTracking();
  }
  const std::exception_ptr failure = co_await captureFailure(closeDown(repository));
  co_await AppRepository::configure(SUPABASE_ANON_KEY(), SUPABASE_URL());
  // A restore swapped in may hold sessions its backup left running: closed as a start closes them.
  if (ref.mounted())
    co_await OpenSessionRepair::run(AppRepository::instance(), *ref.read(sharedPreferencesProvider), ref.read(aggregationServiceProvider));
  ref.invalidate(appRepositoryProvider);
  refresh.triggerRefresh();
  if (wasTracking) co_await resumeTracking(ref);
  if (failure) std::rethrow_exception(failure);
}

static Task<void> reopenTelling(Ref ref, std::function<Task<void>(std::shared_ptr<AppRepository>)> closeDown) {
  std::shared_ptr<Kind> swapped = ref.read(restoreSwapOutcomeProvider);
  *swapped = Kind::none;
  const std::exception_ptr failure = co_await captureFailure(reopenNow(ref, std::move(closeDown)));
  // A configure that did not get to the swap leaves the notice as it was (a restore still waiting).
  if (ref.mounted() && *swapped != Kind::none) ref.read(restoreNoticeProvider.notifier()).set(*swapped);
  if (failure) std::rethrow_exception(failure);
}

// Process-wide, as the repository is: one reopening would close what the other has just opened.
static TurnQueue& reopenings() {
  static TurnQueue turns;
  return turns;
}

Task<void> reopenRepository(Ref ref, std::function<Task<void>(std::shared_ptr<AppRepository>)> closeDown) {
  auto reopen = [ref, closeDown = std::move(closeDown)] { return reopenTelling(ref, closeDown); };
  co_await reopenings().run<void>("records", std::move(reopen));
}

Task<void> reopeningsDone() {
  // A turn of its own, behind every reopening asked for before it.
  co_await reopenings().run<void>("records", []() -> Task<void> { co_return; });
}

}  // namespace tovra
