// DataPreferencesNotifier: the user's storage choice and the AI mail summary switch, as state for the
// settings and onboarding screens. A change takes effect at once (DataPreferences::current()), is
// stored in the preferences, and is reported to the backend's user_preferences row.
//
// A choice lost with an unreadable preferences file (DataPreferences::isKnown() false) is known again
// from the user's next choice or, by recoverFromBackend, from the user's own write of it still waiting in
// the upload queue (made offline: newer than the backend's row), else from the backend's row. If it is an
// offline mode, the uploads of the records that mode keeps on this device, queued meanwhile, are dropped
// (the records stay here) before uploads resume. Only the user's pick of a mode writes the storage
// column: the AI switch writes its own column alone, and is unavailable while the choice is unknown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/single_flight.h"
#include "app/core/async/task.h"
#include "app/platform/state/notifier.h"
#include "app/services/auth/supabase_service.h"
#include "app/store/data_storage_preference.h"

namespace tovra {

class PreferencesStore;

struct DataPreferencesState {
  DataStoragePreference storagePreference = DataStoragePreference::cloudSync;
  bool aiMailSummaryEnabled = false;
  // False while the choice is lost (DataPreferences::isKnown()): storagePreference then tells nothing.
  bool known = true;

  // Whether records are uploaded to the cloud: false while the choice is unknown.
  bool uploadsToCloud() const { return tovra::uploadsToCloud(storagePreference, known); }

  friend bool operator==(const DataPreferencesState&, const DataPreferencesState&) = default;
};

class DataPreferencesNotifier final : public Notifier<DataPreferencesState> {
 public:
  // Reports the AI switch and, when given, the storage choice to the backend; never throws. The shell's
  // user-preferences service provides it.
  using SyncDataPreferences = std::function<Task<void>(
      bool aiMailSummaryEnabled, std::optional<DataStoragePreference> preference, SupabaseService& service)>;
  // Drops the uploads queued since `sinceMillis` of the records an offline mode keeps on this device.
  using DropDeviceKeptUploads = std::function<Task<void>(std::int64_t sinceMillis)>;
  // A queued write of the user's user_preferences row: its body, and when it was queued (ms since the epoch).
  struct QueuedPreferenceWrite {
    std::string body;
    std::int64_t queuedAt = 0;
  };
  // The queued writes of the user's user_preferences row, oldest first.
  using ReadQueuedPreferenceWrites = std::function<Task<std::vector<QueuedPreferenceWrite>>(std::string userId)>;

  // Reads both preferences (missing: cloud sync, summary off) and makes the storage choice current.
  // Without `service`, a new SupabaseService over the configured client; without `sync`,
  // UserPreferencesService::syncDataPreferences; without `drop`, the configured repository's
  // AppRepository::dropDeviceKeptUploadsSince; without `queued`, the configured repository's upload queue.
  DataPreferencesNotifier(PreferencesStore& preferences, std::shared_ptr<SupabaseService> service = nullptr,
                          SyncDataPreferences sync = nullptr, DropDeviceKeptUploads drop = nullptr,
                          ReadQueuedPreferenceWrites queued = nullptr);
  ~DataPreferencesNotifier() { *_alive = false; }

  // The user's pick of a mode. The AI mail summary survives only a switch to cloud sync; any other
  // choice turns it off.
  Task<void> setStoragePreference(DataStoragePreference preference);
  // Turning it on where records are not uploaded (an offline mode, or the choice unknown), or to the
  // value it has, does nothing. Reports the switch alone: the storage column is the user's pick.
  Task<void> setAiMailSummary(bool enabled);
  // While the choice is unknown and a user is signed in: takes it from the newest queued write of the
  // user's row that the user made (see _queuedChoice), else from the backend's row, when either holds
  // one. Failures are logged; the choice then stays unknown until the next try. A call while one runs
  // for the same user joins it; an outcome is dropped when the signed-in user changed meanwhile.
  Task<void> recoverFromBackend();

 private:
  Task<void> _recover(std::string userId);
  // Whether `userId` is still the one signed in.
  bool _signedInAs(const std::string& userId) const;
  // The choice named by the newest queued write of the user's row that sets it and was the user's: queued
  // no later than the loss (the choice as it stood then), or since, naming the mode the preferences hold
  // (stored by the user's pick before its write was queued). Another write since the loss (the AI switch
  // of an older build wrote the default there) is passed over. None without one.
  Task<std::optional<DataStoragePreference>> _queuedChoice(std::string userId, std::int64_t lostAt);
  // Makes `preference` the known choice, after dropping what it must not upload.
  Task<void> _settleLostChoice(DataStoragePreference preference);

  PreferencesStore& _preferences;
  std::shared_ptr<SupabaseService> _service;
  SyncDataPreferences _sync;
  DropDeviceKeptUploads _drop;
  ReadQueuedPreferenceWrites _queued;
  SingleFlightGroup<void, std::string> _recoveries;  // by user id
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace tovra
