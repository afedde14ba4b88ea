// checkForUpdatesAndNotify: the about page's "Check for Updates". There are no updates to offer on this
// platform, so after the (empty) refresh it tells the user they are up to date.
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
  std::function<void(const std::string&)> showSuccessToast;
};

// Refreshes `remoteConfig`, then, while the view is still shown, shows the success toast
// "settings.up_to_date_message" of the current locale.
Task<void> checkForUpdatesAndNotify(std::shared_ptr<RemoteConfigService> remoteConfig, UpdateCheckView view);

}  // namespace tovra
