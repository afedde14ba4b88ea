#include "app/services/settings/data_preferences_notifier.h"

#include <string>

#include "app/platform/prefs/preferences_store.h"
#include "app/services/settings/user_preferences_service.h"

namespace tovra {

DataPreferencesNotifier::DataPreferencesNotifier(PreferencesStore& preferences, std::shared_ptr<SupabaseService> service,
                                                 SyncDataPreferences sync)
    : Notifier(DataPreferencesState{
          dataStoragePreferenceFromStorageKey(preferences.getString(DataPreferences::kStoragePreferenceKey)),
          preferences.getBool(DataPreferences::kAiMailSummaryKey).value_or(false)}),
      _preferences(preferences),
      _service(service ? std::move(service) : std::make_shared<SupabaseService>()),
      _sync(sync ? std::move(sync) : SyncDataPreferences(&UserPreferencesService::syncDataPreferences)) {
  DataPreferences::setCurrent(state().storagePreference);
}

Task<void> DataPreferencesNotifier::setStoragePreference(DataStoragePreference preference) {
  const bool summary = preference == DataStoragePreference::cloudSync && state().aiMailSummaryEnabled;
  setState(DataPreferencesState{preference, summary});
  DataPreferences::setCurrent(preference);
  _preferences.setString(DataPreferences::kStoragePreferenceKey, std::string(storageKeyOf(preference)));
  if (!summary && _preferences.getBool(DataPreferences::kAiMailSummaryKey).value_or(false))
    _preferences.setBool(DataPreferences::kAiMailSummaryKey, false);
  auto service = _service;
  auto sync = _sync;
  co_await sync(summary, preference, *service);
}

Task<void> DataPreferencesNotifier::setAiMailSummary(bool enabled) {
  if (enabled && !DataPreferences::canEnableAiMailSummary(state().storagePreference)) co_return;
  if (enabled == state().aiMailSummaryEnabled) co_return;
  const DataStoragePreference preference = state().storagePreference;
  setState(DataPreferencesState{preference, enabled});
  _preferences.setBool(DataPreferences::kAiMailSummaryKey, enabled);
  auto service = _service;
  auto sync = _sync;
  co_await sync(enabled, preference, *service);
}

}  // namespace tovra
