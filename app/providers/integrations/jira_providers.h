// Jira's providers: its import service, its connection (site, e-mail and API token), its two-way sync
// service and the cards it offers for import. Its host is the site the user connected, kept with its
// credentials, so no endpoint of the build names it.
#pragma once

#include <memory>
#include <string>

#include "app/platform/state/future_provider.h"
#include "app/platform/state/notifier_provider.h"
#include "app/platform/state/provider.h"
#include "app/providers/integrations/importable_card_providers.h"
#include "app/providers/integrations/integration_connection_notifier.h"

namespace tovra {

class JiraService;
class JiraSyncService;

// The pasted fields of the Jira dialog.
struct JiraCredentials {
  std::string email;
  std::string apiToken;
  std::string siteUrl;
};

using JiraConnectionState = ConnectionState<IntegrationId::jira>;
using JiraConnectionNotifier = IntegrationConnectionNotifier<IntegrationId::jira, JiraCredentials>;

extern const Provider<std::shared_ptr<JiraService>> jiraServiceProvider;
extern const NotifierProvider<JiraConnectionNotifier> jiraConnectionProvider;
extern const Provider<std::shared_ptr<JiraSyncService>> jiraSyncServiceProvider;
extern const FutureProvider<ImportableCards> jiraImportableCardsProvider;

}  // namespace tovra
