// The account list of a multi-account integration, for every screen: AccountsNotifierBase, which each
// such integration's notifier fills with its own state.
//
// The notifiers re-read their service after each operation and raise the app-wide refresh. An addition
// is two steps (begin gives the address; await waits for the account) so that the screen can open the
// browser in between. A revocation of their provider id (the service dropped an account whose grant was
// withdrawn) re-reads the list, and refreshes once when it changed.
//
// Held by shared_ptr (the provider makes it with make_shared). UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/models/integration_account.h"
#include "app/platform/state/notifier.h"
#include "app/providers/integrations/account_connection_attempt.h"
#include "app/services/integrations/integration_revocations.h"

namespace tovra {

// What an account notifier needs of its service.
struct AccountListPort {
  std::string providerId;  // the integration's, as revocations name it
  std::function<std::vector<IntegrationAccount>()> listAccounts;
  std::function<Task<AccountConnectionAttempt>()> beginConnectAccount;
  std::function<Task<void>(std::string accountId)> disconnectAccount;
};

// The shared part: the list, additions, removals and revocations, over a state read by `readState`.
template <typename S>
class AccountsNotifierBase : public Notifier<S>, public std::enable_shared_from_this<AccountsNotifierBase<S>> {
 public:
  // A started addition, unchanged; the state does not change.
  Task<AccountConnectionAttempt> beginConnectAccount() { return _port.beginConnectAccount(); }

  // False (and nothing changes) when the attempt brought no account; else re-read, refresh, true.
  // A failure of the attempt reaches the caller.
  Task<bool> awaitConnectAccount(AccountConnectionAttempt attempt) {
    std::shared_ptr<AccountsNotifierBase> self = this->shared_from_this();
    std::optional<IntegrationAccount> account = co_await attempt.result();
    if (!account) co_return false;
    self->_reread();
    self->_refresh();
    co_return true;
  }

  Task<void> disconnectAccount(std::string accountId) {
    std::shared_ptr<AccountsNotifierBase> self = this->shared_from_this();
    co_await self->_port.disconnectAccount(std::move(accountId));
    self->_reread();
    self->_refresh();
  }

 protected:
  AccountsNotifierBase(AccountListPort port, std::function<void()> refresh, IntegrationRevocations* revocations,
                       S initial)
      : Notifier<S>(std::move(initial)), _port(std::move(port)), _refresh(std::move(refresh)) {
    if (revocations)
      _revoked = revocations->listen([this](const IntegrationRevocation& revocation) {
        if (revocation.providerId != _port.providerId) return;
        const S before = this->state();
        _reread();
        if (!(this->state() == before)) _refresh();
      });
  }

  virtual S readState() const = 0;
  void _reread() { this->setState(readState()); }

  AccountListPort _port;
  std::function<void()> _refresh;

 private:
  Stream<IntegrationRevocation>::Subscription _revoked;
};

}  // namespace tovra
