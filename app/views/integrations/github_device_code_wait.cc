#include "app/views/integrations/github_device_code_wait.h"

#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/async/spawn.h"
#include "app/views/integrations/sign_in_surface.h"

namespace tovra {

std::shared_ptr<GithubDeviceCodeWait> GithubDeviceCodeWait::start(PendingGithubAuthorization pending,
                                                                   std::function<void()> close) {
  std::shared_ptr<GithubDeviceCodeWait> wait(new GithubDeviceCodeWait(std::move(pending), std::move(close)));
  spawn(_waitForToken(wait), kSignInTag);
  return wait;
}

Task<std::optional<std::string>> GithubDeviceCodeWait::result() const {
  Completer<std::optional<std::string>> result = _result;
  co_return co_await result.future();
}

Task<void> GithubDeviceCodeWait::_waitForToken(std::shared_ptr<GithubDeviceCodeWait> self) {
  Captured<std::optional<std::string>> token = co_await captureFailure(self->_pending.token());
  if (token.failure) {
    logSignInFailure("Waiting for the GitHub authorization failed", token.failure);
    co_return;
  }
  self->_finish(std::move(*token.value));
}

void GithubDeviceCodeWait::openPage(UrlLauncher openUrl) const {
  auto open = [](UrlLauncher openUrl, std::string address) -> Task<void> {
    std::exception_ptr failure = co_await captureFailure(openSignInPage(openUrl, address));
    logSignInFailure("Could not open GitHub's device page", failure, address);
  };
  spawn(open(std::move(openUrl), _pending.verificationUri()), kSignInTag);
}

Task<void> GithubDeviceCodeWait::cancel() {
  std::shared_ptr<GithubDeviceCodeWait> self = shared_from_this();
  co_await captureFailure(self->_pending.cancel());
  self->_finish(std::nullopt);
}

void GithubDeviceCodeWait::_finish(std::optional<std::string> token) {
  if (_result.isCompleted()) return;
  _result.complete(std::move(token));
  if (_close) _close();
}

}  // namespace tovra
