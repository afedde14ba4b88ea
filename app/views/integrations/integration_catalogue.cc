#include "app/views/integrations/integration_catalogue.h"

#include <algorithm>

namespace tovra {

std::string tileKeyPrefix(IntegrationTileId id) {
  std::string prefix(integrationRow(id).providerId);
  std::replace(prefix.begin(), prefix.end(), '_', '-');
  return prefix;
}

CatalogueGroups groupCatalogue(const CatalogueInputs& in) {
  CatalogueGroups groups;
  for (const IntegrationRow& row : kIntegrations) {
    if (row.microsoftOnly && !in.showMicrosoft) continue;
    const bool connected = in.statuses[static_cast<std::size_t>(row.id)] == ConnectionStatus::connected;
    (connected ? groups.connected : groups.available).push_back(row.id);
  }
  return groups;
}

}  // namespace tovra
