// The one broadcast of refused credentials for the whole graph: every integration service publishes to
// it and the connection and account notifiers listen, so a revoked grant disappears from every screen.
#pragma once

#include <memory>

#include "app/platform/state/provider.h"
#include "app/services/integrations/integration_revocations.h"

namespace tovra {

extern const Provider<std::shared_ptr<IntegrationRevocations>> integrationRevocationsProvider;

}  // namespace tovra
