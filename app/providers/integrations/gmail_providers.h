// Gmail's providers: the account store, the multi-account service (which keeps the store alive), the
// connected accounts and the starred messages it offers for import. It has no two-way sync.
#pragma once

#include <memory>

#include "app/platform/state/future_provider.h"
#include "app/platform/state/notifier_provider.h"
#include "app/platform/state/provider.h"
#include "app/providers/integrations/importable_card_providers.h"
#include "app/providers/integrations/gmail_accounts_notifier.h"

namespace tovra {

class GmailAccountStore;
class GmailMultiAccountService;

extern const Provider<std::shared_ptr<GmailAccountStore>> gmailAccountStoreProvider;
extern const Provider<std::shared_ptr<GmailMultiAccountService>> gmailMultiAccountServiceProvider;
// A revoked account leaves the list at once, so nothing computed from the list asks for it again.
extern const NotifierProvider<GmailAccountsNotifier> gmailAccountsProvider;
// Every connected account's starred messages, fetched side by side and joined in account order. An
// account whose fetch fails is logged and left out; only when all fail is the value the first failure.
extern const FutureProvider<ImportableCards> gmailImportableCardsProvider;

}  // namespace tovra
