#include "app/store/data_storage_preference.h"

#include "app/platform/prefs/preferences_store.h"

namespace tovra {
namespace {

DataStoragePreference currentPreference = DataStoragePreference::cloudSync;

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
}

}  // namespace tovra
