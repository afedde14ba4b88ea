// The connected Google Calendar accounts and the one the calendar syncs both ways with (over
// AccountsNotifierBase). Choosing or clearing the two-way account re-reads the state and refreshes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/providers/integrations/integration_accounts_notifier.h"

namespace tovra {

struct GoogleAccountsState {
  std::vector<IntegrationAccount> accounts;
  std::optional<std::string> primaryDualSyncAccountId;
  friend bool operator==(const GoogleAccountsState&, const GoogleAccountsState&) = default;
};

// The two-way sync account of the calendar.
struct PrimaryAccountPort {
  std::function<std::optional<std::string>()> primaryDualSyncAccountId;
  std::function<Task<void>(std::string accountId)> setPrimaryDualSyncAccount;
  std::function<Task<void>()> clearPrimaryDualSyncAccount;
};

class GoogleAccountsNotifier final : public AccountsNotifierBase<GoogleAccountsState> {
 public:
  GoogleAccountsNotifier(AccountListPort port, PrimaryAccountPort primary, std::function<void()> refresh,
                         IntegrationRevocations* revocations = nullptr)
      : AccountsNotifierBase(std::move(port), std::move(refresh), revocations, {}), _primary(std::move(primary)) {
    _reread();
  }

  Task<void> setPrimaryDualSyncAccount(std::string accountId);
  Task<void> clearPrimaryDualSyncAccount();

 protected:
  GoogleAccountsState readState() const override {
    return GoogleAccountsState{_port.listAccounts(), _primary.primaryDualSyncAccountId()};
  }

 private:
  PrimaryAccountPort _primary;
};

}  // namespace tovra
