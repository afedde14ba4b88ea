// The ids of a source's items that are backlog tasks already (TaskService::getImportedExternalIds), so
// an import dialog marks them; by integration. Each re-reads at every app-wide refresh.
#pragma once

#include <set>
#include <string>

#include "app/platform/state/future_provider.h"
#include "app/services/integrations/integration_catalogue.h"

namespace tovra {

using ImportedCardIds = std::set<std::string>;

extern const FutureProviderFamily<ImportedCardIds, IntegrationId> importedCardIdsProvider;

}  // namespace tovra
