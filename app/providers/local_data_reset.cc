#include "app/providers/local_data_reset.h"

#include "app/config/app_config.h"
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
  co_await repository->clearAllLocalData();
  co_await AppRepository::configure(SUPABASE_ANON_KEY(), SUPABASE_URL());
  ref.invalidate(appRepositoryProvider);
  refresh.triggerRefresh();
}

const Provider<std::shared_ptr<LocalDataReset>> localDataResetProvider(
    [](Ref& ref) { return std::make_shared<LocalDataReset>(ref); }, {.name = "localDataResetProvider"});

}  // namespace tovra
