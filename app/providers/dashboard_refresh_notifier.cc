#include "app/providers/dashboard_refresh_notifier.h"

#include <memory>

namespace tovra {

const NotifierProvider<DashboardRefreshNotifier> dashboardRefreshProvider(
    [](Ref&) { return std::make_shared<DashboardRefreshNotifier>(); }, {.name = "dashboardRefreshProvider"});

}  // namespace tovra
