#include "app/providers/integrations/google_accounts_notifier.h"

namespace tovra {

Task<void> GoogleAccountsNotifier::setPrimaryDualSyncAccount(std::string accountId) {
  std::shared_ptr<AccountsNotifierBase> self = shared_from_this();
  co_await _primary.setPrimaryDualSyncAccount(std::move(accountId));
  _reread();  // `self` keeps this alive across the wait
  _refresh();
}

Task<void> GoogleAccountsNotifier::clearPrimaryDualSyncAccount() {
  std::shared_ptr<AccountsNotifierBase> self = shared_from_this();
  co_await _primary.clearPrimaryDualSyncAccount();
  _reread();  // `self` keeps this alive across the wait
  _refresh();
}

}  // namespace tovra
