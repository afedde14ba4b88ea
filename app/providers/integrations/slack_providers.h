// Slack's providers: its import service on its host, its connection (a pasted token) and the messages it
// offers for import. It has no two-way sync.
#pragma once

#include <memory>

#include "app/platform/state/future_provider.h"
#include "app/platform/state/notifier_provider.h"
#include "app/platform/state/provider.h"
#include "app/providers/integrations/importable_card_providers.h"
#include "app/providers/integrations/integration_connection_notifier.h"

namespace tovra {

class TaskImportIntegration;

using SlackConnectionState = ConnectionState<IntegrationId::slack>;
using SlackConnectionNotifier = IntegrationConnectionNotifier<IntegrationId::slack>;

extern const Provider<std::shared_ptr<TaskImportIntegration>> slackServiceProvider;
extern const NotifierProvider<SlackConnectionNotifier> slackConnectionProvider;
extern const FutureProvider<ImportableCards> slackImportableCardsProvider;

}  // namespace tovra
