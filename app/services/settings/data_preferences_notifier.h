// DataPreferencesNotifier: the user's storage choice and the AI mail summary switch, as state for the
// settings and onboarding screens. A change takes effect at once (DataPreferences::current()), is
// stored in the preferences, and is reported to the backend's user_preferences row.
#pragma once

#include <functional>
#include <memory>

#include "app/core/async/task.h"
#include "app/platform/state/notifier.h"
#include "app/services/auth/supabase_service.h"
#include "app/store/data_storage_preference.h"

namespace tovra {

class PreferencesStore;

struct DataPreferencesState {
  DataStoragePreference storagePreference = DataStoragePreference::cloudSync;
  bool aiMailSummaryEnabled = false;

  friend bool operator==(const DataPreferencesState&, const DataPreferencesState&) = default;
};

class DataPreferencesNotifier final : public Notifier<DataPreferencesState> {
 public:
  // Reports both fields to the backend; never throws. The shell's user-preferences service provides it.
  using SyncDataPreferences =
      std::function<Task<void>(bool aiMailSummaryEnabled, DataStoragePreference preference, SupabaseService& service)>;

  // Reads both preferences (missing: cloud sync, summary off) and makes the storage choice current.
  // Without `service`, a new SupabaseService over the configured client; without `sync`,
  // UserPreferencesService::syncDataPreferences.
  DataPreferencesNotifier(PreferencesStore& preferences, std::shared_ptr<SupabaseService> service = nullptr,
                          SyncDataPreferences sync = nullptr);

  // The AI mail summary survives only a switch to cloud sync; any other choice turns it off.
  Task<void> setStoragePreference(DataStoragePreference preference);
  // Turning it on outside cloud sync, or to the value it has, does nothing.
  Task<void> setAiMailSummary(bool enabled);

 private:
  PreferencesStore& _preferences;
  std::shared_ptr<SupabaseService> _service;
  SyncDataPreferences _sync;
};

}  // namespace tovra
