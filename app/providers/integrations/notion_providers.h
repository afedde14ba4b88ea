// Notion's providers: its import service on its host, its connection (a pasted token), its two-way sync
// service and the cards it offers for import.
#pragma once

#include "app/providers/integrations/token_tracker_providers.h"

namespace tovra {

class NotionService;
class NotionSyncService;

extern const TokenTrackerProviders<IntegrationId::notion, NotionService, NotionSyncService> notionProviders;
inline constexpr const auto& notionConnectionProvider = notionProviders.connection;
inline constexpr const auto& notionSyncServiceProvider = notionProviders.sync;
inline constexpr const auto& notionImportableCardsProvider = notionProviders.importableCards;

}  // namespace tovra
