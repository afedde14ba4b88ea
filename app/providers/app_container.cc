#include "app/providers/app_container.h"

#include <utility>
#include <vector>

#include "app/providers/aggregation_service_provider.h"
#include "app/providers/core_providers.h"
#include "app/providers/theme_state_notifier.h"

namespace tovra {

std::unique_ptr<ProviderContainer> makeAppContainer(PreferencesStore& preferences,
                                                    std::optional<AggregationService> aggregation) {
  std::vector<Override> overrides = {sharedPreferencesProvider.overrideWithValue(&preferences),
                                     themePreferencesProvider.overrideWithValue(&preferences)};
  if (aggregation) overrides.push_back(aggregationServiceProvider.overrideWithValue(std::move(*aggregation)));
  return std::make_unique<ProviderContainer>(std::move(overrides));
}

}  // namespace tovra
