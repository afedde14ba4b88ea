// Adding one more account of a multi-account integration from its accounts dialog: busy, begin the sign-in,
// open its address in the browser, wait for the account, then end the attempt on the dialog.
//
// A browser that could not open cancels the attempt (its listener closes). Starting the attempt may fail
// itself, and a started attempt may fail with an error rather than end with or without an account; both
// are logged, the attempt (when there is one) is cancelled, and the dialog ends busy with its failure
// toast like any other failed attempt. A sign-in that finishes after the dialog closed still adds the
// account: only the dialog is left alone.
#pragma once

#include <functional>

#include "app/core/async/task.h"
#include "app/platform/desktop/open_url.h"
#include "app/providers/integrations/account_connection_attempt.h"
#include "app/views/integrations/sign_in_surface.h"

namespace tovra {

// The two steps of an account notifier (over AccountsNotifierBase).
struct AccountAdditionSteps {
  std::function<Task<AccountConnectionAttempt>()> begin;
  std::function<Task<bool>(AccountConnectionAttempt)> await;
};

template <typename Notifier>
AccountAdditionSteps accountAdditionStepsOf(std::shared_ptr<Notifier> notifier) {
  return {[notifier] { return notifier->beginConnectAccount(); },
          [notifier](AccountConnectionAttempt attempt) { return notifier->awaitConnectAccount(std::move(attempt)); }};
}

// Never throws.
Task<void> addAccount(AccountAdditionSteps steps, UrlLauncher openUrl, SignInSurface surface);

}  // namespace tovra
