#include "app/views/integrations/integration_tile_table.h"

#include "app/views/integrations/sign_in_tiles.h"

namespace tovra {

IntegrationTileFactory tileFactoryFor(IntegrationTileId id) {
  switch (id) {
    case IntegrationTileId::googleCalendar: return makeGoogleCalendarTile;
    case IntegrationTileId::appleCalendar: return makeAppleCalendarTile;
    case IntegrationTileId::trello: return makeTrelloTile;
    case IntegrationTileId::github: return makeGithubTile;
    case IntegrationTileId::gmail: return makeGmailTile;
    default: break;
  }
  return nullptr;  // the token tiles, filled in below
}

}  // namespace tovra
