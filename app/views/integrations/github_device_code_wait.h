// GithubDeviceCodeWait: what the GitHub device-code dialog does, without its widgets. It waits for the
// token from the moment it starts; the result is the token, or none when the flow ended without one or
// the user cancelled. Cancel stops the polling first, then ends the wait. A token wait that fails with an
// error leaves the dialog open (logged without its secrets) until the user cancels.
//
// `close` runs once, when the result is decided, so the dialog can go.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/completer.h"
#include "app/core/async/task.h"
#include "app/platform/desktop/open_url.h"
#include "app/services/integrations/github_device_auth.h"
#include "app/views/integrations/integration_tile_context.h"

namespace tovra {

class GithubDeviceCodeWait : public std::enable_shared_from_this<GithubDeviceCodeWait> {
 public:
  static std::shared_ptr<GithubDeviceCodeWait> start(PendingGithubAuthorization pending, std::function<void()> close);

  const std::string& userCode() const { return _pending.userCode(); }
  // The token, or none; awaited by one caller.
  Task<std::optional<std::string>> result() const;
  bool finished() const { return _result.isCompleted(); }

  // Exactly the user code.
  void copyCode(const ClipboardWriter& clipboard) const { clipboard(_pending.userCode()); }
  // Opens GitHub's device page; a browser that cannot open is only logged. The dialog stays.
  void openPage(UrlLauncher openUrl) const;
  Task<void> cancel();

 private:
  GithubDeviceCodeWait(PendingGithubAuthorization pending, std::function<void()> close)
      : _pending(std::move(pending)), _close(std::move(close)) {}
  static Task<void> _waitForToken(std::shared_ptr<GithubDeviceCodeWait> self);
  void _finish(std::optional<std::string> token);

  PendingGithubAuthorization _pending;
  std::function<void()> _close;
  Completer<std::optional<std::string>> _result;
};

}  // namespace tovra
