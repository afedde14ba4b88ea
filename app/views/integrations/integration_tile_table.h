// Which factory builds each tile of the catalogue.
#pragma once

#include "app/views/integrations/integration_catalogue.h"
#include "app/views/integrations/integration_tile_context.h"

namespace tovra {

IntegrationTileFactory tileFactoryFor(IntegrationTileId id);

}  // namespace tovra
