// connectAnalytics: the analytics seams (AppAnalytics, ScreenAnalytics) filled with the analytics service
// and its client, so start-up, the authentication listener, the screens and the quit reach them. The
// entry makes the app's (makeAppAnalytics) and hands them to start-up, which hands them to the graph.
#pragma once

#include <memory>

#include "app/providers/analytics/app_analytics.h"
#include "app/providers/analytics/screen_analytics.h"

namespace tovra {

class AnalyticsService;
class PostHogAnalyticsClient;

struct AnalyticsSeams {
  AppAnalytics app;
  ScreenAnalytics screens;
  std::shared_ptr<AnalyticsService> service;
};

// The seams keep `service` and `client` alive, so a flush at quit may outlive the graph.
AnalyticsSeams connectAnalytics(std::shared_ptr<AnalyticsService> service, std::shared_ptr<PostHogAnalyticsClient> client);
// The app's: the analytics service over a PostHog client, not set up until start-up starts it.
AnalyticsSeams makeAppAnalytics();

}  // namespace tovra
