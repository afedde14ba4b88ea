// The Gmail tile: a browser sign-in per account and the account list. The integrations screen places it by the catalogue's order (integration_tile_table.h).
#pragma once

#include "app/views/integrations/integration_tile_context.h"

namespace tovra {

Gtk::Widget* makeGmailTile(const IntegrationTileContext& context);

}  // namespace tovra
