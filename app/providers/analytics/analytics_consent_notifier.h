// AnalyticsConsentNotifier: whether the user lets the app send product analytics ("analytics_enabled",
// default true). Made with the stored choice, which it hands to analytics at once.
#pragma once

#include "app/core/async/task.h"
#include "app/platform/state/notifier.h"
#include "app/platform/state/notifier_provider.h"
#include "app/providers/analytics/app_analytics.h"

namespace tovra {

class PreferencesStore;

class AnalyticsConsentNotifier final : public Notifier<bool> {
 public:
  static constexpr const char* kKey = "analytics_enabled";

  AnalyticsConsentNotifier(PreferencesStore& preferences, AppAnalytics analytics);

  // Nothing when `granted` is the state; else the state, the key, then analytics opts in or out.
  Task<void> setConsent(bool granted);

 private:
  PreferencesStore& _preferences;
  AppAnalytics _analytics;
};

extern const NotifierProvider<AnalyticsConsentNotifier> analyticsConsentProvider;

}  // namespace tovra
