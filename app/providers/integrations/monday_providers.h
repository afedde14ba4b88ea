// Monday's providers: its import service on its host, its connection (a pasted token), its two-way sync
// service and the cards it offers for import.
#pragma once

#include <memory>

#include "app/platform/state/future_provider.h"
#include "app/platform/state/notifier_provider.h"
#include "app/platform/state/provider.h"
#include "app/providers/integrations/importable_card_providers.h"
#include "app/providers/integrations/integration_connection_notifier.h"

namespace tovra {

class TaskImportIntegration;
class MondaySyncService;

using MondayConnectionState = ConnectionState<IntegrationId::monday>;
using MondayConnectionNotifier = IntegrationConnectionNotifier<IntegrationId::monday>;

extern const Provider<std::shared_ptr<TaskImportIntegration>> mondayServiceProvider;
extern const NotifierProvider<MondayConnectionNotifier> mondayConnectionProvider;
extern const Provider<std::shared_ptr<MondaySyncService>> mondaySyncServiceProvider;
extern const FutureProvider<ImportableCards> mondayImportableCardsProvider;

}  // namespace tovra
