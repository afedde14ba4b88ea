#include "app/views/integrations/account_addition_flow.h"

#include <optional>
#include <utility>

#include "app/core/async/capture_failure.h"

namespace tovra {

Task<void> addAccount(AccountAdditionSteps steps, UrlLauncher openUrl, SignInSurface surface) {
  surface.setBusy(true);
  Captured<AccountConnectionAttempt> begun = co_await captureFailure(steps.begin());
  if (!begun.value) {
    logSignInFailure("Could not start the Google sign-in", begun.failure);
    finishSignIn(surface, false, begun.failure);
    co_return;
  }
  AccountConnectionAttempt attempt = std::move(*begun.value);
  const std::string address = attempt.authorizationUrl;
  std::exception_ptr notOpened = co_await captureFailure(openSignInPage(openUrl, address));
  bool connected = false;
  if (notOpened) {
    logSignInFailure("Could not open the browser for the Google sign-in", notOpened, address);
    co_await captureFailure(attempt.cancel());
  } else {
    std::function<Task<void>()> cancel = attempt.cancel;
    Captured<bool> answer = co_await captureFailure(steps.await(std::move(attempt)));
    if (answer.failure) {
      logSignInFailure("The Google sign-in failed", answer.failure, address);
      co_await captureFailure(cancel());
    }
    connected = answer.value && *answer.value;
  }
  finishSignIn(surface, connected);
}

}  // namespace tovra
