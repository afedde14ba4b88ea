// checkForUpdatesAndNotify: the about page's "Check for Updates". There are no updates to offer on this
// platform, so after the (empty) refresh it tells the user they are up to date.
#pragma once

#include <functional>
#include <string>

#include "app/core/async/task.h"

namespace tovra {

// What the check needs of the view that asked.
struct UpdateCheckView {
  std::function<bool()> isMounted;  // false once the view is gone
  std::function<void(const std::string&)> showSuccessToast;
};

// Refreshes the remote configuration, then, while the view is still shown, shows the success toast
// "settings.up_to_date_message" of the current locale.
Task<void> checkForUpdatesAndNotify(UpdateCheckView view);

}  // namespace tovra
