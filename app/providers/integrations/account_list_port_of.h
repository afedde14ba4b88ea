// accountListPort(providerId, service): the account notifiers' port over a multi-account service; the
// service stays alive while an addition it began is under way.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "app/providers/integrations/integration_accounts_notifier.h"

namespace tovra {

// The service's attempt as the notifiers hand it on.
template <typename Service>
Task<AccountConnectionAttempt> beginAccountAttempt(std::shared_ptr<Service> service) {
  auto attempt = co_await service->beginConnectAccount();
  AccountConnectionAttempt handed;
  handed.authorizationUrl = std::move(attempt.authorizationUrl);
  handed.result = std::move(attempt.account);
  handed.cancel = std::move(attempt.cancel);
  co_return handed;
}

template <typename Service>
AccountListPort accountListPort(std::string providerId, std::shared_ptr<Service> service) {
  AccountListPort port;
  port.providerId = std::move(providerId);
  port.listAccounts = [service] { return service->listAccounts(); };
  port.beginConnectAccount = [service] { return beginAccountAttempt(service); };
  port.disconnectAccount = [service](std::string accountId) { return service->disconnectAccount(std::move(accountId)); };
  return port;
}

}  // namespace tovra
