// Linear's providers: its import service on its host, its connection (a pasted token), its two-way sync
// service and the cards it offers for import.
#pragma once

#include "app/providers/integrations/token_tracker_providers.h"

namespace tovra {

class LinearService;
class LinearSyncService;

extern const TokenTrackerProviders<IntegrationId::linear, LinearService, LinearSyncService> linearProviders;
inline constexpr const auto& linearConnectionProvider = linearProviders.connection;
inline constexpr const auto& linearSyncServiceProvider = linearProviders.sync;
inline constexpr const auto& linearImportableCardsProvider = linearProviders.importableCards;

}  // namespace tovra
