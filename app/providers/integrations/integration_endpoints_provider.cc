#include "app/providers/integrations/integration_endpoints_provider.h"

namespace tovra {

const Provider<IntegrationEndpoints> integrationEndpointsProvider(
    [](Ref&) -> IntegrationEndpoints { return AppConfig::instance(); }, {.name = "integrationEndpointsProvider"});

}  // namespace tovra
