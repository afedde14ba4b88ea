// The connected Gmail accounts (over AccountsNotifierBase).
#pragma once

#include <vector>

#include "app/providers/integrations/integration_accounts_notifier.h"

namespace tovra {

class GmailAccountsNotifier final : public AccountsNotifierBase<std::vector<IntegrationAccount>> {
 public:
  GmailAccountsNotifier(AccountListPort port, std::function<void()> refresh,
                        IntegrationRevocations* revocations = nullptr)
      : AccountsNotifierBase(std::move(port), std::move(refresh), revocations, {}) {
    _reread();
  }

 protected:
  std::vector<IntegrationAccount> readState() const override { return _port.listAccounts(); }
};

}  // namespace tovra
