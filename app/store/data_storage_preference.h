// Where the user keeps their data: only on this device, on this device with backups, or synced to the
// cloud. The repository's upload rules and the tracking services read the process-wide choice in
// DataPreferences::current(); DataPreferencesNotifier (app/services) changes it.
// Process-wide with the repository, whose upload rules read it, and set before any provider graph exists.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovra {

class PreferencesStore;

enum class DataStoragePreference { offlineOnly, offlineWithBackup, cloudSync };

// "offline_only", "offline_backup", "cloud_sync".
std::string_view storageKeyOf(DataStoragePreference preference);
// The value whose storage key is exactly `key`; anything else, or none, is cloudSync.
DataStoragePreference dataStoragePreferenceFromStorageKey(const std::optional<std::string>& key);

class DataPreferences {
 public:
  static constexpr const char* kStoragePreferenceKey = "data_storage_preference";
  static constexpr const char* kAiMailSummaryKey = "ai_mail_summary_enabled";

  DataPreferences() = delete;

  // The process-wide choice; cloudSync until something sets it. UI thread only.
  static DataStoragePreference current();
  static void setCurrent(DataStoragePreference preference);
  // Sets current() from the stored "data_storage_preference". Called once at start-up.
  static void initializeFromPrefs(const PreferencesStore& preferences);
  // The AI mail summary exists only under cloud sync.
  static bool canEnableAiMailSummary(DataStoragePreference preference) {
    return preference == DataStoragePreference::cloudSync;
  }
};

}  // namespace tovra
