#include "app/providers/app_container.h"

#include <utility>
#include <vector>

#include "app/providers/aggregation_service_provider.h"
#include "app/providers/core_providers.h"
#include "app/providers/remote_config_provider.h"
#include "app/providers/theme_state_notifier.h"

namespace tovra {

std::unique_ptr<ProviderContainer> makeAppContainer(PreferencesStore& preferences, StartupValues made) {
  std::vector<Override> overrides = {sharedPreferencesProvider.overrideWithValue(&preferences),
                                     themePreferencesProvider.overrideWithValue(&preferences)};
  if (made.aggregation) overrides.push_back(aggregationServiceProvider.overrideWithValue(std::move(*made.aggregation)));
  if (made.remoteConfig) overrides.push_back(remoteConfigServiceProvider.overrideWithValue(std::move(made.remoteConfig)));
  return std::make_unique<ProviderContainer>(std::move(overrides));
}

}  // namespace tovra
