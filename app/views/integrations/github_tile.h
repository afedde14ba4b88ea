// The GitHub tile: a device-code sign-in and the repository that syncs both ways. The integrations screen places it by the catalogue's order (integration_tile_table.h).
#pragma once

#include "app/views/integrations/integration_tile_context.h"

namespace tovra {

Gtk::Widget* makeGithubTile(const IntegrationTileContext& context);

}  // namespace tovra
