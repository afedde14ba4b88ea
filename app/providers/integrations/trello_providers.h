// Trello's providers: its import service on its host, its connection (the user token; the build's
// application key goes with it), the browser-free sign-in listener, its two-way sync service, the
// cards it offers for import, and the sync target.
//
// trelloSyncTargetsProvider: the user's open boards (each with its first open list) while Trello is
// connected, else an empty list without a request. A failed fetch is the provider's error
// (TaskImportException, shown by the dialog). It follows the connection, not the refresh counter: the
// dialog's list stays until the connection changes. trelloDualSyncTargetProvider: the chosen board id,
// stored by the sync service (select takes one entry of the list above).
#pragma once

#include <memory>
#include <vector>

#include "app/platform/state/future_provider.h"
#include "app/platform/state/notifier_provider.h"
#include "app/platform/state/provider.h"
#include "app/providers/integrations/trello_dual_sync_target_notifier.h"
#include "app/services/integrations/trello_sync_service.h"
#include "app/providers/integrations/token_tracker_providers.h"

namespace tovra {

class TrelloOAuthLoopback;
class TrelloService;

using TrelloConnectionState = ConnectionState<IntegrationId::trello>;
using TrelloConnectionNotifier = IntegrationConnectionNotifier<IntegrationId::trello>;

extern const TokenTrackerProviders<IntegrationId::trello, TrelloService, TrelloSyncService> trelloProviders;
inline constexpr const auto& trelloConnectionProvider = trelloProviders.connection;
inline constexpr const auto& trelloSyncServiceProvider = trelloProviders.sync;
inline constexpr const auto& trelloImportableCardsProvider = trelloProviders.importableCards;
extern const Provider<std::shared_ptr<TrelloOAuthLoopback>> trelloOAuthLoopbackProvider;
extern const FutureProvider<std::vector<TrelloSyncTarget>> trelloSyncTargetsProvider;
extern const NotifierProvider<TrelloDualSyncTargetNotifier> trelloDualSyncTargetProvider;

}  // namespace tovra
