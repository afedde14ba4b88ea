#include "app/providers/analytics/analytics_providers.h"

#include "app/providers/analytics/analytics_wiring.h"
#include "app/services/analytics/analytics_service.h"

namespace tovra {

const Provider<AppAnalytics> appAnalyticsProvider([](Ref&) { return AppAnalytics{}; }, {.name = "appAnalyticsProvider"});

const Provider<ScreenAnalytics> screenAnalyticsProvider([](Ref&) { return ScreenAnalytics{}; },
                                                        {.name = "screenAnalyticsProvider"});

const Provider<std::shared_ptr<AnalyticsService>> analyticsServiceProvider(
    [](Ref&) { return makeAppAnalytics().service; }, {.name = "analyticsServiceProvider"});

}  // namespace tovra
