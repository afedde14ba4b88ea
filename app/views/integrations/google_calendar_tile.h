// Google Calendar tile: a browser sign-in per account, the account list and the calendar that syncs both ways. The integrations screen places it by the catalogue's order (integration_tile_table.h).
#pragma once

#include "app/views/integrations/integration_tile_context.h"

namespace tovra {

Gtk::Widget* makeGoogleCalendarTile(const IntegrationTileContext& context);

}  // namespace tovra
