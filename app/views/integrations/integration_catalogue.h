// The integrations screen's grouping without widgets: which of the catalogue's tiles exist, and which of
// them stand in the connected section.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "app/providers/integrations/integration_connection_state.h"
#include "app/services/integrations/integration_catalogue.h"

namespace tovra {

// A tile is its integration's.
using IntegrationTileId = IntegrationId;

// The key prefix of a tile's controls: the provider id with dashes ("google-calendar" of
// "google-calendar-connect").
std::string tileKeyPrefix(IntegrationTileId id);

// What the grouping reads: the Microsoft switch and every integration's status (by IntegrationId; a
// multi-account integration is connected while it has an account).
struct CatalogueInputs {
  bool showMicrosoft = false;
  std::array<ConnectionStatus, kIntegrations.size()> statuses{};  // all disconnected

  CatalogueInputs& with(IntegrationId id, ConnectionStatus status) {
    statuses[static_cast<std::size_t>(id)] = status;
    return *this;
  }
};

struct CatalogueGroups {
  std::vector<IntegrationTileId> connected;  // catalogue order
  std::vector<IntegrationTileId> available;  // catalogue order

  bool showsEmptyState() const { return connected.empty(); }
  bool showsAvailableSection() const { return !available.empty(); }
};

// The Microsoft-only tiles exist only with the switch on. Only a connected status counts as connected
// (a connecting tile stays available).
CatalogueGroups groupCatalogue(const CatalogueInputs& inputs);

}  // namespace tovra
