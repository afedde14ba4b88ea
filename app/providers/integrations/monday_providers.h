// Monday's providers: its import service on its host, its connection (a pasted token), its two-way sync
// service and the cards it offers for import.
#pragma once

#include "app/providers/integrations/token_tracker_providers.h"

namespace tovra {

class MondayService;
class MondaySyncService;

extern const TokenTrackerProviders<IntegrationId::monday, MondayService, MondaySyncService> mondayProviders;
inline constexpr const auto& mondayConnectionProvider = mondayProviders.connection;
inline constexpr const auto& mondaySyncServiceProvider = mondayProviders.sync;
inline constexpr const auto& mondayImportableCardsProvider = mondayProviders.importableCards;

}  // namespace tovra
