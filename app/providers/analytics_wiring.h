// connectAnalytics: fills the analytics seams (AppAnalytics, ScreenAnalytics) with the analytics
// service and its client, so start-up, the authentication listener, the screens and the quit reach them.
// The app's entry calls it before the start, so it comes before any screen takes its copy of
// ScreenAnalytics::current().
#pragma once

#include <string>

namespace tovra {

class AnalyticsService;
class PostHogAnalyticsClient;

void connectAnalytics(AnalyticsService& service, PostHogAnalyticsClient& client);

}  // namespace tovra
