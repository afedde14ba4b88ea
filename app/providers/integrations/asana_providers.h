// Asana's providers: its import service on its host, its connection (a pasted token), its two-way sync
// service and the cards it offers for import.
#pragma once

#include "app/providers/integrations/token_tracker_providers.h"

namespace tovra {

class AsanaService;
class AsanaSyncService;

using AsanaConnectionState = ConnectionState<IntegrationId::asana>;
using AsanaConnectionNotifier = IntegrationConnectionNotifier<IntegrationId::asana>;

extern const TokenTrackerProviders<IntegrationId::asana, AsanaService, AsanaSyncService> asanaProviders;
inline constexpr const auto& asanaConnectionProvider = asanaProviders.connection;
inline constexpr const auto& asanaSyncServiceProvider = asanaProviders.sync;
inline constexpr const auto& asanaImportableCardsProvider = asanaProviders.importableCards;

}  // namespace tovra
