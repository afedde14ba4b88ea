// Pulling the dashboard down past its top: with a user signed in, today's 15-minute blocks are rebuilt
// first; with or without one, every data provider then reads again. Completes when that work is done.
#pragma once

#include "app/core/async/task.h"
#include "app/platform/state/provider_container.h"

namespace tovra {

// The container must outlive the call.
Task<void> pullToRefreshDashboard(ProviderContainer* container);

}  // namespace tovra
