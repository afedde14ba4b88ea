// Todoist's providers: its import service on its host, its connection (a pasted token), its two-way sync
// service and the cards it offers for import.
#pragma once

#include "app/providers/integrations/token_tracker_providers.h"

namespace tovra {

class TodoistService;
class TodoistSyncService;

extern const TokenTrackerProviders<IntegrationId::todoist, TodoistService, TodoistSyncService> todoistProviders;
inline constexpr const auto& todoistConnectionProvider = todoistProviders.connection;
inline constexpr const auto& todoistSyncServiceProvider = todoistProviders.sync;
inline constexpr const auto& todoistImportableCardsProvider = todoistProviders.importableCards;

}  // namespace tovra
