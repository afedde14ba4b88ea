// Google Calendar's providers: the account store, the multi-account read service (which keeps the store
// alive), the connected accounts with the two-way sync account, and the two-way sync service, which
// writes through the read service's token upkeep.
#pragma once

#include <memory>

#include "app/platform/state/notifier_provider.h"
#include "app/platform/state/provider.h"
#include "app/providers/integrations/google_accounts_notifier.h"

namespace tovra {

class GoogleAccountStore;
class GoogleCalendarMultiAccountService;
class GoogleCalendarSyncService;

extern const Provider<std::shared_ptr<GoogleAccountStore>> googleAccountStoreProvider;
extern const Provider<std::shared_ptr<GoogleCalendarMultiAccountService>> googleCalendarMultiAccountServiceProvider;
// A revoked account leaves the list at once, so nothing computed from the list asks for it again.
extern const NotifierProvider<GoogleAccountsNotifier> googleAccountsProvider;
extern const Provider<std::shared_ptr<GoogleCalendarSyncService>> googleCalendarSyncServiceProvider;

}  // namespace tovra
