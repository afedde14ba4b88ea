#include "app/providers/app_container.h"

#include <vector>

#include "app/providers/core_providers.h"
#include "app/providers/theme_state_notifier.h"

namespace tovra {

std::unique_ptr<ProviderContainer> makeAppContainer(PreferencesStore& preferences) {
  std::vector<Override> overrides = {sharedPreferencesProvider.overrideWithValue(&preferences),
                                     themePreferencesProvider.overrideWithValue(&preferences)};
  return std::make_unique<ProviderContainer>(std::move(overrides));
}

}  // namespace tovra
