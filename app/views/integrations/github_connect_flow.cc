#include "app/views/integrations/github_connect_flow.h"

#include <utility>

#include "app/core/async/capture_failure.h"

namespace tovra {

Task<void> connectGithub(GithubConnectSteps steps, SignInSurface surface) {
  surface.setBusy(true);
  Captured<PendingGithubAuthorization> begun = co_await captureFailure(steps.begin());
  if (!begun.value) {
    logSignInFailure("Could not start the GitHub sign-in", begun.failure);
    finishSignIn(surface, false, begun.failure);
    co_return;
  }
  if (!surface.shown()) {
    co_await captureFailure(begun.value->cancel());
    co_return;
  }
  Captured<std::optional<std::string>> token = co_await captureFailure(steps.showDialog(*begun.value));
  bool connected = false;
  if (token.failure) {
    logSignInFailure("The GitHub sign-in failed", token.failure);
  } else if (*token.value) {
    Captured<bool> answer = co_await captureFailure(steps.connect(std::move(**token.value)));
    if (answer.failure) logSignInFailure("Connecting GitHub failed", answer.failure);
    connected = answer.value && *answer.value;
  }
  finishSignIn(surface, connected);
}

}  // namespace tovra
