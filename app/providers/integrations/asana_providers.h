// Asana's providers: its import service on its host, its connection (a pasted token), its two-way sync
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
class AsanaSyncService;

using AsanaConnectionState = ConnectionState<IntegrationId::asana>;
using AsanaConnectionNotifier = IntegrationConnectionNotifier<IntegrationId::asana>;

extern const Provider<std::shared_ptr<TaskImportIntegration>> asanaServiceProvider;
extern const NotifierProvider<AsanaConnectionNotifier> asanaConnectionProvider;
extern const Provider<std::shared_ptr<AsanaSyncService>> asanaSyncServiceProvider;
extern const FutureProvider<ImportableCards> asanaImportableCardsProvider;

}  // namespace tovra
