// Product analytics in the graph. Start-up overrides all three with the app's (makeAppAnalytics); a graph
// without that override (tests, tools) reports nowhere: empty seams, and a service over a client that
// is never set up.
#pragma once

#include <memory>

#include "app/platform/state/provider.h"
#include "app/providers/analytics/app_analytics.h"
#include "app/providers/analytics/screen_analytics.h"

namespace tovra {

class AnalyticsService;

extern const Provider<AppAnalytics> appAnalyticsProvider;
extern const Provider<ScreenAnalytics> screenAnalyticsProvider;
extern const Provider<std::shared_ptr<AnalyticsService>> analyticsServiceProvider;

}  // namespace tovra
