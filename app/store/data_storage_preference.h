// Where the user keeps their data: only on this device, on this device with backups, or synced to the
// cloud. The repository's upload rules and the tracking services read the process-wide choice in
// DataPreferences::current(); DataPreferencesNotifier (app/services) changes it.
// Process-wide with the repository, whose upload rules read it, and set before any provider graph exists.
#pragma once

#include <cstdint>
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

// Whether records are uploaded to the cloud: under cloud sync only, and never while the choice is
// unknown (`known` false), whatever `preference` then holds. What exists only for records in the cloud
// (the AI mail summary and insights, the cloud sync line, window titles in requests) asks this.
constexpr bool uploadsToCloud(DataStoragePreference preference, bool known) {
  return known && preference == DataStoragePreference::cloudSync;
}

class DataPreferences {
 public:
  static constexpr const char* kStoragePreferenceKey = "data_storage_preference";
  static constexpr const char* kAiMailSummaryKey = "ai_mail_summary_enabled";
  // Set (ms since the epoch) while the choice is unknown: since an unreadable preferences file was set
  // aside, until the backend's row or the user tells it again.
  static constexpr const char* kStoragePreferenceLostKey = "data_storage_preference_lost_at";

  DataPreferences() = delete;

  // The process-wide choice; cloudSync until something sets it. While the choice is unknown it tells
  // nothing: whether records go to the cloud is uploadsToCloud(). UI thread only.
  static DataStoragePreference current();
  static void setCurrent(DataStoragePreference preference);
  // Sets current() from the stored "data_storage_preference", and whether it is known. Called once at
  // start-up.
  static void initializeFromPrefs(const PreferencesStore& preferences);

  // Whether the user's choice is known. While it is not, nothing is uploaded (queued uploads wait) and
  // the records an offline mode keeps on this device are read from it only: an unreadable preferences
  // file must not start uploading an offline user's records.
  static bool isKnown() { return !lostAt(); }
  // When the choice was lost (ms since the epoch); none while it is known.
  static std::optional<std::int64_t> lostAt();
  static void setLostAt(std::optional<std::int64_t> millis);
  // Right after the preferences opened: a file set aside as unreadable took the choice with it, so it is
  // marked lost (in the new file too, for the starts to come); then isKnown() is read from the store.
  static void noteOpened(PreferencesStore& preferences, std::int64_t nowMillis);
  // uploadsToCloud for the process-wide choice.
  static bool uploadsToCloud() { return tovra::uploadsToCloud(current(), isKnown()); }
};

}  // namespace tovra
