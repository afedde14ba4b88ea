// The integrations catalogue without widgets: which tiles exist, in which order, and which of them
// stand in the connected section.
#pragma once

#include <string_view>
#include <vector>

namespace tovra {

// In catalogue order.
enum class IntegrationTileId {
  googleCalendar, appleCalendar, outlookCalendar, trello, github, asana, monday, jira, linear, todoist,
  notion, slack, teams, gmail
};

// The key prefix of a tile's controls ("asana" of "asana-connect").
std::string_view tileKeyPrefix(IntegrationTileId id);

// Whether each tile's service counts as connected: only a connected state does (a connecting one is
// still available); Google Calendar and Gmail with at least one account.
struct CatalogueInputs {
  bool showMicrosoft = false;
  bool googleCalendar = false;
  bool appleCalendar = false;
  bool outlookCalendar = false;
  bool trello = false;
  bool github = false;
  bool asana = false;
  bool monday = false;
  bool jira = false;
  bool linear = false;
  bool todoist = false;
  bool notion = false;
  bool slack = false;
  bool teams = false;
  bool gmail = false;
};

struct CatalogueGroups {
  std::vector<IntegrationTileId> connected;  // catalogue order
  std::vector<IntegrationTileId> available;  // catalogue order

  bool showsEmptyState() const { return connected.empty(); }
  bool showsAvailableSection() const { return !available.empty(); }
};

// Outlook Calendar and Teams exist only with the Microsoft switch on.
CatalogueGroups groupCatalogue(const CatalogueInputs& inputs);

}  // namespace tovra
