// AccountConnectionAttempt: a started browser sign-in of one more account (a multi-account kind): the
// address to open, the account it adds (none when refused, cancelled or timed out) and its cancel.
// A screen that could not open the browser cancels the attempt itself.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/models/integration_account.h"

namespace tovra {

struct AccountConnectionAttempt {
  std::string authorizationUrl;
  std::function<Task<std::optional<IntegrationAccount>>()> result;
  std::function<Task<void>()> cancel;
};

}  // namespace tovra
