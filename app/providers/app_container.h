// The app's provider graph: one container for the process, made by start-up once the preferences store
// is open, with that store as its override.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/platform/state/provider_container.h"
#include "app/providers/analytics/analytics_wiring.h"
#include "app/services/aggregation/aggregation_service.h"
#include "app/services/backup/pending_restore.h"
#include "app/services/shell/remote_config_service.h"
#include "engine/binary_messenger.h"

namespace tovra {

class PreferencesStore;

// What start-up made before the graph and hands over to it; the graph makes its own of any left empty.
struct StartupValues {
  std::optional<AggregationService> aggregation;  // the rebuilds' state the repair of open sessions used
  std::shared_ptr<RemoteConfigService> remoteConfig;
  std::optional<AnalyticsSeams> analytics;
  std::shared_ptr<BinaryMessenger> messenger;  // the engine's, for the runner's channels
  PendingRestoreOutcome::Kind restoreAtStart = PendingRestoreOutcome::Kind::none;  // what the swap did
  // Where the repository's swap writes what it did at each configure (a later one than the start's).
  std::shared_ptr<PendingRestoreOutcome::Kind> restoreSwapOutcome;
};

// `preferences` must outlive the container. It is also the theme's store (the same one). `more`: further
// overrides, for tests and tools.
std::unique_ptr<ProviderContainer> makeAppContainer(PreferencesStore& preferences, StartupValues made = {},
                                                    std::vector<Override> more = {});

}  // namespace tovra
