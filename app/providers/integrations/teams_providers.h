// Teams' providers: its Microsoft-signed-in service, its connection and the messages it offers for
// import. It has no two-way sync.
#pragma once

#include <memory>

#include "app/platform/state/future_provider.h"
#include "app/platform/state/notifier_provider.h"
#include "app/platform/state/provider.h"
#include "app/providers/integrations/importable_card_providers.h"
#include "app/providers/integrations/integration_connection_notifier.h"

namespace tovra {

class TeamsService;

using TeamsConnectionState = ConnectionState<IntegrationId::teams>;
using TeamsConnectionNotifier = IntegrationConnectionNotifier<IntegrationId::teams>;

extern const Provider<std::shared_ptr<TeamsService>> teamsServiceProvider;
// connect takes the pasted authorization code, for the address teamsServiceProvider built.
extern const NotifierProvider<TeamsConnectionNotifier> teamsConnectionProvider;
extern const FutureProvider<ImportableCards> teamsImportableCardsProvider;

}  // namespace tovra
