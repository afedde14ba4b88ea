// checkForUpdatesAndNotify: the about page's "Check for Updates". The app offers no updates of its own on
// this platform and the remote configuration is inert, so after the (empty) refresh it says that updates
// are not checked from within the app here, rather than claiming a result nothing checked.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/core/async/task.h"

namespace tovra {

class RemoteConfigService;

// What the check needs of the view that asked.
struct UpdateCheckView {
  std::function<bool()> isMounted;  // false once the view is gone
  std::function<void(const std::string&)> showInfoToast;
};

// Refreshes `remoteConfig`, then, while the view is still shown, shows the info toast
// "settings.updates_not_checked" of the current locale.
Task<void> checkForUpdatesAndNotify(std::shared_ptr<RemoteConfigService> remoteConfig, UpdateCheckView view);

}  // namespace tovra
