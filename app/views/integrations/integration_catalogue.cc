#include "app/views/integrations/integration_catalogue.h"

namespace tovra {

std::string_view tileKeyPrefix(IntegrationTileId id) {
  switch (id) {
    case IntegrationTileId::googleCalendar: return "google-calendar";
    case IntegrationTileId::appleCalendar: return "apple-calendar";
    case IntegrationTileId::outlookCalendar: return "outlook-calendar";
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
  auto connected = [&in](IntegrationConnection kind) {
    return in.statuses[static_cast<std::size_t>(kind)] == ConnectionStatus::connected;
  };
  using C = IntegrationConnection;
  struct Entry {
    IntegrationTileId id;
    bool present;
    bool connected;
  };
  const Entry entries[] = {
      {IntegrationTileId::googleCalendar, true, in.googleCalendarAccounts > 0},
      {IntegrationTileId::appleCalendar, true, connected(C::appleCalendar)},
      {IntegrationTileId::outlookCalendar, in.showMicrosoft, connected(C::outlook)},
      {IntegrationTileId::trello, true, connected(C::trello)},
      {IntegrationTileId::github, true, connected(C::github)},
      {IntegrationTileId::asana, true, connected(C::asana)},
      {IntegrationTileId::monday, true, connected(C::monday)},
      {IntegrationTileId::jira, true, connected(C::jira)},
      {IntegrationTileId::linear, true, connected(C::linear)},
      {IntegrationTileId::todoist, true, connected(C::todoist)},
      {IntegrationTileId::notion, true, connected(C::notion)},
      {IntegrationTileId::slack, true, connected(C::slack)},
      {IntegrationTileId::teams, in.showMicrosoft, connected(C::teams)},
      {IntegrationTileId::gmail, true, in.gmailAccounts > 0},
  };
  CatalogueGroups groups;
  for (const Entry& entry : entries) {
    if (!entry.present) continue;
    (entry.connected ? groups.connected : groups.available).push_back(entry.id);
  }
  return groups;
}

}  // namespace tovra
