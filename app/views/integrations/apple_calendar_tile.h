// The desktop calendar tile: the system itself asks for access. The integrations screen places it by the catalogue's order (integration_tile_table.h).
#pragma once

#include "app/views/integrations/integration_tile_context.h"

namespace tovra {

Gtk::Widget* makeAppleCalendarTile(const IntegrationTileContext& context);

}  // namespace tovra
