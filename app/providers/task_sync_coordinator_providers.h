// One sync coordinator per two-way sync service, by provider id, kept alive by the root view for the
// whole run. Each starts at once (a pull now, then every 300 seconds) and raises the refresh counter
// after each pull that ran to its end; it stops when disposed. While taskSyncIntegrationsProvider holds
// no service of that id the value is null. When the list changes, the old coordinator stops and the new
// one pulls at once.
#pragma once

#include <memory>
#include <string>

#include "app/platform/state/provider.h"

namespace tovra {

class TaskSyncCoordinator;

extern const ProviderFamily<std::shared_ptr<TaskSyncCoordinator>, std::string> taskSyncCoordinatorProvider;

}  // namespace tovra
