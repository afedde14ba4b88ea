// The tiles that connect through a browser sign-in or the system itself: Google Calendar, Apple
// Calendar, Trello, GitHub and Gmail. The integrations screen places them by its catalogue order.
#pragma once

#include "app/views/integrations/integration_tile_context.h"

namespace tovra {

Gtk::Widget* makeGoogleCalendarTile(const IntegrationTileContext& context);
Gtk::Widget* makeAppleCalendarTile(const IntegrationTileContext& context);
Gtk::Widget* makeTrelloTile(const IntegrationTileContext& context);
Gtk::Widget* makeGithubTile(const IntegrationTileContext& context);
Gtk::Widget* makeGmailTile(const IntegrationTileContext& context);

}  // namespace tovra
