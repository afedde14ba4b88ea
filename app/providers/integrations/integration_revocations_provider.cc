#include "app/providers/integrations/integration_revocations_provider.h"

namespace tovra {

const Provider<std::shared_ptr<IntegrationRevocations>> integrationRevocationsProvider(
    [](Ref&) { return std::make_shared<IntegrationRevocations>(); }, {.name = "integrationRevocationsProvider"});

}  // namespace tovra
