// The app's provider graph: one container for the process, made by start-up once the preferences store
// is open, with that store as its override.
#pragma once

#include <memory>
#include <optional>

#include "app/platform/state/provider_container.h"
#include "app/services/aggregation_service.h"

namespace tovra {

class PreferencesStore;

// `preferences` must outlive the container. It is also the theme's store (the same one). `aggregation`:
// the rebuilds' state start-up already used; without it the graph makes its own.
std::unique_ptr<ProviderContainer> makeAppContainer(PreferencesStore& preferences,
                                                    std::optional<AggregationService> aggregation = std::nullopt);

}  // namespace tovra
