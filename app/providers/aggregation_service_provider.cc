#include "app/providers/aggregation_service_provider.h"

namespace tovra {

const Provider<AggregationService> aggregationServiceProvider([](Ref&) { return AggregationService(); },
                                                              {.name = "aggregationServiceProvider"});

}  // namespace tovra
