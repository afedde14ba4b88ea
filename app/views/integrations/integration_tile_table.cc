#include "app/views/integrations/integration_tile_table.h"

#include "app/views/integrations/apple_calendar_tile.h"
#include "app/views/integrations/github_tile.h"
#include "app/views/integrations/gmail_tile.h"
#include "app/views/integrations/google_calendar_tile.h"
#include "app/views/integrations/token_connect_tile.h"
#include "app/views/integrations/trello_tile.h"

namespace tovra {

IntegrationTileFactory tileFactoryFor(IntegrationTileId id, const TokenPageHosts& hosts) {
  switch (id) {
    case IntegrationTileId::googleCalendar: return makeGoogleCalendarTile;
    case IntegrationTileId::appleCalendar: return makeAppleCalendarTile;
    case IntegrationTileId::trello: return makeTrelloTile;
    case IntegrationTileId::github: return makeGithubTile;
    case IntegrationTileId::gmail: return makeGmailTile;
    default: return tokenTileFactory(id, hosts);
  }
}

}  // namespace tovra
