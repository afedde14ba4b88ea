// The integrations catalogue without widgets: which tiles exist, in which order, and which of them
// stand in the connected section.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "app/providers/integrations/integration_connection_state.h"

namespace tovra {

// In catalogue order.
enum class IntegrationTileId {
  googleCalendar, appleCalendar, outlookCalendar, trello, github, asana, monday, jira, linear, todoist,
  notion, slack, teams, gmail
};

// The key prefix of a tile's controls ("asana" of "asana-connect").
std::string_view tileKeyPrefix(IntegrationTileId id);

// What the grouping reads: the Microsoft switch, the twelve connection statuses (by
// IntegrationConnection) and the Google Calendar and Gmail account counts.
struct CatalogueInputs {
  bool showMicrosoft = false;
  std::array<ConnectionStatus, kIntegrationConnections.size()> statuses{};  // all disconnected
  std::size_t googleCalendarAccounts = 0;
  std::size_t gmailAccounts = 0;

  CatalogueInputs& with(IntegrationConnection kind, ConnectionStatus status) {
    statuses[static_cast<std::size_t>(kind)] = status;
    return *this;
  }
};

struct CatalogueGroups {
  std::vector<IntegrationTileId> connected;  // catalogue order
  std::vector<IntegrationTileId> available;  // catalogue order

  bool showsEmptyState() const { return connected.empty(); }
  bool showsAvailableSection() const { return !available.empty(); }
};

// Outlook Calendar and Teams exist only with the Microsoft switch on. Only a connected status counts
// as connected (a connecting tile stays available); Google Calendar and Gmail need one account.
CatalogueGroups groupCatalogue(const CatalogueInputs& inputs);

}  // namespace tovra
