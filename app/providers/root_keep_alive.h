// The providers the root view keeps alive for the app's whole life, in this order: the tray controller,
// the agent server, the sync coordinator of each two-way sync service (in the order of
// kSyncCoordinatorStartOrder, which staggers their first pulls), the daily usage reporter and the
// catch-up of daily summaries after queued block uploads. Each feature adds its provider here when it
// lands.
#pragma once

#include <vector>

#include "app/platform/state/provider_container.h"

namespace tovra {

[[nodiscard]] std::vector<ProviderSubscription> keepRootProvidersAlive(ProviderContainer& container);

}  // namespace tovra
