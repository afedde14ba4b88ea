// The connected accounts of the two multi-account Google integrations (integration_accounts_notifier.h).
// A revoked account leaves its list at once, so nothing computed from the list asks for it again.
#pragma once

#include "app/platform/state/notifier_provider.h"
#include "app/providers/integrations/integration_accounts_notifier.h"

namespace tovra {

extern const NotifierProvider<GoogleAccountsNotifier> googleAccountsProvider;
extern const NotifierProvider<GmailAccountsNotifier> gmailAccountsProvider;

}  // namespace tovra
