// DashboardRefreshNotifier: the app-wide refresh counter. Writers call triggerRefresh after they change
// records; every data provider watches the counter and reads again. Only the change matters, never the
// value.
#pragma once

#include <memory>

#include "app/platform/state/notifier.h"
#include "app/platform/state/notifier_provider.h"

namespace tovra {

// Shared, so that work outliving a screen can still raise the counter after it awaited.
class DashboardRefreshNotifier final : public Notifier<int>,
                                       public std::enable_shared_from_this<DashboardRefreshNotifier> {
 public:
  DashboardRefreshNotifier() : Notifier(0) {}
  // Synchronous: watchers hear of it before it returns.
  void triggerRefresh() { setState(state() + 1); }
};

// Kept for the container's life; watches nothing.
extern const NotifierProvider<DashboardRefreshNotifier> dashboardRefreshProvider;

}  // namespace tovra
