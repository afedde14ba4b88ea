#include "app/views/integrations/integration_catalogue.h"

namespace tovra {

std::string_view tileKeyPrefix(IntegrationTileId id) {
  switch (id) {
    case IntegrationTileId::googleCalendar: return "google-calendar";
    case IntegrationTileId::appleCalendar: return "apple-calendar";
    case IntegrationTileId::outlookCalendar: return "outlook";
    case IntegrationTileId::trello: return "trello";
    case IntegrationTileId::github: return "github";
    case IntegrationTileId::asana: return "asana";
    case IntegrationTileId::monday: return "monday";
    case IntegrationTileId::jira: return "jira";
    case IntegrationTileId::linear: return "linear";
    case IntegrationTileId::todoist: return "todoist";
    case IntegrationTileId::notion: return "notion";
    case IntegrationTileId::slack: return "slack";
    case IntegrationTileId::teams: return "teams";
    case IntegrationTileId::gmail: return "gmail";
  }
  return "";
}

CatalogueGroups groupCatalogue(const CatalogueInputs& in) {
  struct Entry {
    IntegrationTileId id;
    bool present;
    bool connected;
  };
  const Entry entries[] = {
      {IntegrationTileId::googleCalendar, true, in.googleCalendar},
      {IntegrationTileId::appleCalendar, true, in.appleCalendar},
      {IntegrationTileId::outlookCalendar, in.showMicrosoft, in.outlookCalendar},
      {IntegrationTileId::trello, true, in.trello},
      {IntegrationTileId::github, true, in.github},
      {IntegrationTileId::asana, true, in.asana},
      {IntegrationTileId::monday, true, in.monday},
      {IntegrationTileId::jira, true, in.jira},
      {IntegrationTileId::linear, true, in.linear},
      {IntegrationTileId::todoist, true, in.todoist},
      {IntegrationTileId::notion, true, in.notion},
      {IntegrationTileId::slack, true, in.slack},
      {IntegrationTileId::teams, in.showMicrosoft, in.teams},
      {IntegrationTileId::gmail, true, in.gmail},
  };
  CatalogueGroups groups;
  for (const Entry& entry : entries) {
    if (!entry.present) continue;
    (entry.connected ? groups.connected : groups.available).push_back(entry.id);
  }
  return groups;
}

}  // namespace tovra
