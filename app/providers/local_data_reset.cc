#include "app/providers/local_data_reset.h"

#include <exception>

#include "app/config/app_config.h"
#include "app/core/async/capture_failure.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/store/app_repository.h"

namespace tovra {

Task<void> LocalDataReset::clear() {
  Ref ref = _ref;
  return _flight.run([ref] { return _clear(ref); });
}

Task<void> LocalDataReset::_clear(Ref ref) {
  // Taken before anything is cleared: the readers of the counter stay the same.
  DashboardRefreshNotifier& refresh = ref.read(dashboardRefreshProvider.notifier());
  std::shared_ptr<AppRepository> repository = ref.read(appRepositoryProvider);
  const std::exception_ptr failure = co_await captureFailure(repository->clearAllLocalData());
  // Configured again even when the files could not be moved: the old repository is closed, and the
  // files left in place open as they are.
  co_await AppRepository::configure(SUPABASE_ANON_KEY(), SUPABASE_URL());
  ref.invalidate(appRepositoryProvider);
  refresh.triggerRefresh();
  if (failure) std::rethrow_exception(failure);
}

const Provider<std::shared_ptr<LocalDataReset>> localDataResetProvider(
    [](Ref& ref) { return std::make_shared<LocalDataReset>(ref); }, {.name = "localDataResetProvider"});

}  // namespace tovra
