#include "app/providers/root_keep_alive.h"

#include <memory>

#include "app/providers/service_providers.h"
#include "app/services/daily_usage_reporter.h"

namespace tovra {

std::vector<ProviderSubscription> keepRootProvidersAlive(ProviderContainer& container) {
  std::vector<ProviderSubscription> kept;
  using Reporter = std::shared_ptr<DailyUsageReporter>;
  kept.push_back(container.listen(dailyUsageReporterProvider, [](const Reporter&, const Reporter&) {}));
  return kept;
}

}  // namespace tovra
