#include "app/store/data_storage_preference.h"

#include "app/platform/prefs/preferences_store.h"

namespace tovra {
namespace {

DataStoragePreference currentPreference = DataStoragePreference::cloudSync;
std::optional<std::int64_t> choiceLostAt;

constexpr DataStoragePreference kAll[] = {DataStoragePreference::offlineOnly, DataStoragePreference::offlineWithBackup,
                                          DataStoragePreference::cloudSync};

}  // namespace

std::string_view storageKeyOf(DataStoragePreference preference) {
  switch (preference) {
    case DataStoragePreference::offlineOnly:
      return "offline_only";
    case DataStoragePreference::offlineWithBackup:
      return "offline_backup";
    case DataStoragePreference::cloudSync:
      return "cloud_sync";
  }
  return "cloud_sync";
}

DataStoragePreference dataStoragePreferenceFromStorageKey(const std::optional<std::string>& key) {
  if (!key) return DataStoragePreference::cloudSync;
  for (DataStoragePreference value : kAll)
    if (storageKeyOf(value) == *key) return value;
  return DataStoragePreference::cloudSync;
}

DataStoragePreference DataPreferences::current() { return currentPreference; }

void DataPreferences::setCurrent(DataStoragePreference preference) { currentPreference = preference; }

void DataPreferences::initializeFromPrefs(const PreferencesStore& preferences) {
  currentPreference = dataStoragePreferenceFromStorageKey(preferences.getString(kStoragePreferenceKey));
  choiceLostAt = preferences.getInt(kStoragePreferenceLostKey);
}

std::optional<std::int64_t> DataPreferences::lostAt() { return choiceLostAt; }

void DataPreferences::setLostAt(std::optional<std::int64_t> millis) { choiceLostAt = millis; }

void DataPreferences::noteOpened(PreferencesStore& preferences, std::int64_t nowMillis) {
  if (preferences.startedFromUnreadableFile() && !preferences.getString(kStoragePreferenceKey) &&
      !preferences.getInt(kStoragePreferenceLostKey))
    preferences.setInt(kStoragePreferenceLostKey, nowMillis);
  choiceLostAt = preferences.getInt(kStoragePreferenceLostKey);
}

}  // namespace tovra
