// The base addresses of every outside service the integrations talk to (the build's https hosts).
// Service providers read their host from here, never from AppConfig directly, so tests point them all
// at stand-ins with one override.
#pragma once

#include "app/config/app_config.h"
#include "app/platform/state/provider.h"

namespace tovra {

using IntegrationEndpoints = AppConfig;

extern const Provider<IntegrationEndpoints> integrationEndpointsProvider;

}  // namespace tovra
