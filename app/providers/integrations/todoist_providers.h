// Todoist's providers: its import service on its host, its connection (a pasted token), its two-way sync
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
class TodoistSyncService;

using TodoistConnectionState = ConnectionState<IntegrationId::todoist>;
using TodoistConnectionNotifier = IntegrationConnectionNotifier<IntegrationId::todoist>;

extern const Provider<std::shared_ptr<TaskImportIntegration>> todoistServiceProvider;
extern const NotifierProvider<TodoistConnectionNotifier> todoistConnectionProvider;
extern const Provider<std::shared_ptr<TodoistSyncService>> todoistSyncServiceProvider;
extern const FutureProvider<ImportableCards> todoistImportableCardsProvider;

}  // namespace tovra
