#include "app/providers/analytics_consent_notifier.h"

#include <memory>

#include "app/platform/prefs/preferences_store.h"
#include "app/providers/app_analytics.h"
#include "app/providers/core_providers.h"

namespace tovra {

AnalyticsConsentNotifier::AnalyticsConsentNotifier(PreferencesStore& preferences)
    : Notifier(preferences.getBool(kKey).value_or(true)), _preferences(preferences) {
  AppAnalytics::current().restoreEnabled(state());
}

Task<void> AnalyticsConsentNotifier::setConsent(bool granted) {
  if (granted == state()) co_return;
  setState(granted);
  _preferences.setBool(kKey, granted);
  AppAnalytics::current().setEnabled(granted);
}

const NotifierProvider<AnalyticsConsentNotifier> analyticsConsentProvider(
    [](Ref& ref) { return std::make_shared<AnalyticsConsentNotifier>(*ref.watch(sharedPreferencesProvider)); },
    {.name = "analyticsConsentProvider"});

}  // namespace tovra
