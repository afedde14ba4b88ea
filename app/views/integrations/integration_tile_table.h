// Which factory builds each tile of the catalogue.
#pragma once

#include "app/views/integrations/integration_catalogue.h"
#include "app/views/integrations/integration_tile_context.h"
#include "app/views/integrations/token_tile_members.h"

namespace tovra {

// `hosts`: where the token tiles' links lead.
IntegrationTileFactory tileFactoryFor(IntegrationTileId id, const TokenPageHosts& hosts);

}  // namespace tovra
