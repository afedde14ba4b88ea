// Which factory builds each tile of the catalogue: the view layer's own factory table. A tile of its own
// (TileKind::own) has one row here; every token, code and site-token tile is built from its catalogue row.
#pragma once

#include "app/views/integrations/integration_catalogue.h"
#include "app/views/integrations/integration_tile_context.h"
#include "app/views/integrations/token_tile_members.h"

namespace tovra {

// `hosts`: where the token tiles' links lead.
IntegrationTileFactory tileFactoryFor(IntegrationTileId id, const TokenPageHosts& hosts);

}  // namespace tovra
