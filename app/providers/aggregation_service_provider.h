// The block rebuilds' shared state for the graph: its synced hours and rebuild locks. Start-up overrides
// it with the one its repair of open sessions used, so the run has one; a graph without that override
// (tests, tools) makes its own.
#pragma once

#include "app/platform/state/provider.h"
#include "app/services/aggregation/aggregation_service.h"

namespace tovra {

extern const Provider<AggregationService> aggregationServiceProvider;

}  // namespace tovra
