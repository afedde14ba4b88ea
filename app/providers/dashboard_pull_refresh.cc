#include "app/providers/dashboard_pull_refresh.h"

#include <memory>

#include "app/core/time/date_time.h"
#include "app/providers/aggregation_service_provider.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/services/aggregation/aggregation_service.h"
#include "app/services/auth/supabase_service.h"
#include "app/store/app_repository.h"

namespace tovra {

Task<void> pullToRefreshDashboard(ProviderContainer* container) {
  if (auto user = container->read(supabaseServiceProvider)->currentUser()) {
    std::shared_ptr<AppRepository> repository = container->read(appRepositoryProvider);
    PreferencesStore* preferences = container->read(sharedPreferencesProvider);
    const AggregationService aggregation = container->read(aggregationServiceProvider);
    co_await aggregation.rebuildDay(*repository, *preferences, user->id, DateTime::now());
  }
  container->read(dashboardRefreshProvider.notifier()).triggerRefresh();
}

}  // namespace tovra
