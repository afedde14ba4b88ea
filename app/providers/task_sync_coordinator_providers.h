// One sync coordinator per two-way sync service, by provider id, kept alive by the root view for the
// whole run in kSyncCoordinatorStartOrder. Each pulls first kFirstPullStagger times its place in that
// order after it is made (so a start-up never sends every pull at once), then every 300 seconds from
// its own first pull; it stops when disposed. While taskSyncIntegrationsProvider holds no service of that
// id the value is null. When the list changes, the old coordinator stops and the new one starts afresh.
//
// A pull that ran to its end raises the refresh counter through syncRefreshFoldProvider: pulls ending
// within two seconds of each other give one refresh (SyncRefreshFold). Screens and notifiers refresh
// directly and at once.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "app/core/async/scheduler.h"
#include "app/platform/state/provider.h"
#include "app/services/integrations/integration_catalogue.h"

namespace tovra {

class SyncRefreshFold;
class TaskSyncCoordinator;

inline constexpr auto kSyncCoordinatorStartOrder = kTaskSyncPullOrder;
inline constexpr Duration kFirstPullStagger = std::chrono::seconds(1);

extern const ProviderFamily<std::shared_ptr<TaskSyncCoordinator>, std::string> taskSyncCoordinatorProvider;
// Raises the refresh counter (read when it fires) for the coordinators; dropped with the graph.
extern const Provider<std::shared_ptr<SyncRefreshFold>> syncRefreshFoldProvider;

}  // namespace tovra
