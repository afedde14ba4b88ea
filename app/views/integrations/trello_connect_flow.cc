#include "app/views/integrations/trello_connect_flow.h"

#include <optional>
#include <utility>

#include "app/core/async/capture_failure.h"

namespace tovra {

Task<void> connectTrello(TrelloConnectSteps steps, UrlLauncher openUrl, SignInSurface surface) {
  surface.setBusy(true);
  Captured<PendingTrelloAuthorization> begun = co_await captureFailure(steps.begin());
  if (!begun.value) {
    logSignInFailure("Could not start the Trello sign-in", begun.failure);
    finishSignIn(surface, false, begun.failure);
    co_return;
  }
  const PendingTrelloAuthorization pending = std::move(*begun.value);
  const std::string address = pending.authorizationUrl();
  std::exception_ptr notOpened = co_await captureFailure(openSignInPage(openUrl, address));
  if (notOpened) {
    logSignInFailure("Could not open the browser for the Trello sign-in", notOpened, address);
    co_await captureFailure(pending.cancel());
    finishSignIn(surface, false);
    co_return;
  }
  Captured<std::optional<std::string>> token = co_await captureFailure(pending.token());
  bool connected = false;
  if (token.failure) {
    logSignInFailure("The Trello sign-in failed", token.failure, address);
    co_await captureFailure(pending.cancel());
  } else if (*token.value) {
    Captured<bool> answer = co_await captureFailure(steps.connect(std::move(**token.value)));
    if (answer.failure) logSignInFailure("Connecting Trello failed", answer.failure);
    connected = answer.value && *answer.value;
  }
  finishSignIn(surface, connected);
}

}  // namespace tovra
