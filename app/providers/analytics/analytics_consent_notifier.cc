#include "app/providers/analytics/analytics_consent_notifier.h"

#include <memory>

#include "app/platform/prefs/preferences_store.h"
#include "app/providers/analytics/analytics_providers.h"
#include "app/providers/core_providers.h"

namespace tovra {

AnalyticsConsentNotifier::AnalyticsConsentNotifier(PreferencesStore& preferences, AppAnalytics analytics)
    : Notifier(preferences.getBool(kKey).value_or(true)), _preferences(preferences), _analytics(std::move(analytics)) {
  _analytics.restoreEnabled(state());
}

Task<void> AnalyticsConsentNotifier::setConsent(bool granted) {
  if (granted == state()) co_return;
  setState(granted);
  _preferences.setBool(kKey, granted);
  _analytics.setEnabled(granted);
}

const NotifierProvider<AnalyticsConsentNotifier> analyticsConsentProvider(
    [](Ref& ref) {
      return std::make_shared<AnalyticsConsentNotifier>(*ref.watch(sharedPreferencesProvider),
                                                        ref.watch(appAnalyticsProvider));
    },
    {.name = "analyticsConsentProvider"});

}  // namespace tovra
