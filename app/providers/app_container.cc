#include "app/providers/app_container.h"

#include <utility>
#include <vector>

#include "app/providers/aggregation_service_provider.h"
#include "app/providers/analytics/analytics_providers.h"
#include "app/providers/core_providers.h"
#include "app/providers/remote_config_provider.h"
#include "app/providers/restore_at_start_notice.h"
#include "app/providers/restore_on_sign_in.h"
#include "app/providers/theme_state_notifier.h"

namespace tovra {

std::unique_ptr<ProviderContainer> makeAppContainer(PreferencesStore& preferences, StartupValues made,
                                                    std::vector<Override> more) {
  std::vector<Override> overrides = {sharedPreferencesProvider.overrideWithValue(&preferences),
                                     themePreferencesProvider.overrideWithValue(&preferences)};
  if (made.aggregation) overrides.push_back(aggregationServiceProvider.overrideWithValue(std::move(*made.aggregation)));
  if (made.remoteConfig) overrides.push_back(remoteConfigServiceProvider.overrideWithValue(std::move(made.remoteConfig)));
  overrides.push_back(restoreAtStartProvider.overrideWithValue(made.restoreAtStart));
  if (made.restoreSwapOutcome)
    overrides.push_back(restoreSwapOutcomeProvider.overrideWithValue(std::move(made.restoreSwapOutcome)));
  if (made.messenger) overrides.push_back(engineMessengerProvider.overrideWithValue(std::move(made.messenger)));
  if (made.analytics) {
    overrides.push_back(appAnalyticsProvider.overrideWithValue(std::move(made.analytics->app)));
    overrides.push_back(screenAnalyticsProvider.overrideWithValue(std::move(made.analytics->screens)));
    if (made.analytics->service)
      overrides.push_back(analyticsServiceProvider.overrideWithValue(std::move(made.analytics->service)));
  }
  for (Override& override : more) overrides.push_back(std::move(override));
  return std::make_unique<ProviderContainer>(std::move(overrides));
}

}  // namespace tovra
