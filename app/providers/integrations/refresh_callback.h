// refreshCallback(ref): raises the app-wide refresh counter, reading its notifier at the moment of the
// call, so that the owner never depends on the counter. Does nothing once the owner's computation ended.
#pragma once

#include <functional>

#include "app/platform/state/ref.h"
#include "app/providers/dashboard_refresh_notifier.h"

namespace tovra {

inline std::function<void()> refreshCallback(const Ref& ref) {
  return [ref] {
    if (ref.mounted()) ref.read(dashboardRefreshProvider.notifier()).triggerRefresh();
  };
}

}  // namespace tovra
