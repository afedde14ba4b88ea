// Linear's providers: its import service on its host, its connection (a pasted token), its two-way sync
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
class LinearSyncService;

using LinearConnectionState = ConnectionState<IntegrationId::linear>;
using LinearConnectionNotifier = IntegrationConnectionNotifier<IntegrationId::linear>;

extern const Provider<std::shared_ptr<TaskImportIntegration>> linearServiceProvider;
extern const NotifierProvider<LinearConnectionNotifier> linearConnectionProvider;
extern const Provider<std::shared_ptr<LinearSyncService>> linearSyncServiceProvider;
extern const FutureProvider<ImportableCards> linearImportableCardsProvider;

}  // namespace tovra
