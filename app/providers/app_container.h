// The app's provider graph: one container for the process, made by start-up once the preferences store
// is open, with that store as its override.
#pragma once

#include <memory>

#include "app/platform/state/provider_container.h"

namespace tovra {

class PreferencesStore;

// `preferences` must outlive the container. It is also the theme's store (the same one).
std::unique_ptr<ProviderContainer> makeAppContainer(PreferencesStore& preferences);

}  // namespace tovra
