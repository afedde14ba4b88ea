#include "app/services/settings/data_preferences_notifier.h"

#include <exception>
#include <string>

#include "app/core/async/capture_failure.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/log_failure.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/settings/user_preferences_service.h"
#include "app/store/app_repository.h"

namespace tovra {

namespace {

constexpr const char* kTag = "DataPreferences";

Task<void> dropFromConfiguredRepository(std::int64_t sinceMillis) {
  std::shared_ptr<AppRepository> repository = AppRepository::sharedInstance();
  if (!repository) throw std::logic_error("AppRepository must be configured first.");
  co_await repository->dropDeviceKeptUploadsSince(sinceMillis);
}

Task<std::vector<DataPreferencesNotifier::QueuedPreferenceWrite>> queuedWritesInConfiguredRepository(std::string userId) {
  std::shared_ptr<AppRepository> repository = AppRepository::sharedInstance();
  if (!repository) throw std::logic_error("AppRepository must be configured first.");
  const std::vector<HttpJob> jobs = co_await repository->uploadQueue().jobsOfRow(
      UserPreferencesService::kTable, UserPreferencesService::kUserIdColumn, std::move(userId));
  std::vector<DataPreferencesNotifier::QueuedPreferenceWrite> writes;
  for (const HttpJob& job : jobs) writes.push_back({job.body, job.createdAt});
  co_return writes;
}

// Only a value that names a mode exactly: anything else tells nothing.
std::optional<DataStoragePreference> storedChoice(const std::optional<nlohmann::ordered_json>& value) {
  if (!value || !value->is_string()) return std::nullopt;
  const std::string text = value->get<std::string>();
  for (DataStoragePreference preference : {DataStoragePreference::offlineOnly, DataStoragePreference::offlineWithBackup,
                                           DataStoragePreference::cloudSync})
    if (storageKeyOf(preference) == text) return preference;
  return std::nullopt;
}

}  // namespace

DataPreferencesNotifier::DataPreferencesNotifier(PreferencesStore& preferences, std::shared_ptr<SupabaseService> service,
                                                 SyncDataPreferences sync, DropDeviceKeptUploads drop,
                                                 ReadQueuedPreferenceWrites queued)
    : Notifier(DataPreferencesState{
          dataStoragePreferenceFromStorageKey(preferences.getString(DataPreferences::kStoragePreferenceKey)),
          preferences.getBool(DataPreferences::kAiMailSummaryKey).value_or(false), DataPreferences::isKnown()}),
      _preferences(preferences),
      _service(service ? std::move(service) : std::make_shared<SupabaseService>()),
      _sync(sync ? std::move(sync) : SyncDataPreferences(&UserPreferencesService::syncDataPreferences)),
      _drop(drop ? std::move(drop) : DropDeviceKeptUploads(dropFromConfiguredRepository)),
      _queued(queued ? std::move(queued) : ReadQueuedPreferenceWrites(queuedWritesInConfiguredRepository)) {
  DataPreferences::setCurrent(state().storagePreference);
}

Task<void> DataPreferencesNotifier::setStoragePreference(DataStoragePreference preference) {
  const bool summary = preference == DataStoragePreference::cloudSync && state().aiMailSummaryEnabled;
  setState(DataPreferencesState{preference, summary, DataPreferences::isKnown()});
  DataPreferences::setCurrent(preference);
  _preferences.setString(DataPreferences::kStoragePreferenceKey, std::string(storageKeyOf(preference)));
  if (!summary && _preferences.getBool(DataPreferences::kAiMailSummaryKey).value_or(false))
    _preferences.setBool(DataPreferences::kAiMailSummaryKey, false);
  auto service = _service;
  auto sync = _sync;
  co_await _settleLostChoice(preference);
  co_await sync(summary, preference, *service);
}

Task<void> DataPreferencesNotifier::setAiMailSummary(bool enabled) {
  if (enabled && !state().uploadsToCloud()) co_return;
  if (enabled == state().aiMailSummaryEnabled) co_return;
  setState(DataPreferencesState{state().storagePreference, enabled, state().known});
  _preferences.setBool(DataPreferences::kAiMailSummaryKey, enabled);
  auto service = _service;
  auto sync = _sync;
  co_await sync(enabled, std::nullopt, *service);
}

Task<void> DataPreferencesNotifier::recoverFromBackend() {
  const std::optional<BackendUser> user = _service->currentUser();
  if (DataPreferences::isKnown() || !user) return ready();
  const std::string userId = user->id;
  return _recoveries.run(userId, [this, userId] { return _recover(userId); });
}

bool DataPreferencesNotifier::_signedInAs(const std::string& userId) const {
  const std::optional<BackendUser> user = _service->currentUser();
  return user && user->id == userId;
}

Task<void> DataPreferencesNotifier::_recover(std::string userId) {
  const std::optional<std::int64_t> lostAt = DataPreferences::lostAt();
  if (!lostAt || !_signedInAs(userId)) co_return;
  std::shared_ptr<SupabaseService> service = _service;
  std::shared_ptr<bool> alive = _alive;
  // What is found for one user is not another's choice.
  auto moot = [alive, this, userId] {
    if (!*alive) return true;
    if (!_signedInAs(userId)) {
      AppLogger::info(kTag, "The signed-in user changed while the storage choice was looked up; the outcome is dropped");
      return true;
    }
    return DataPreferences::isKnown();  // chosen meanwhile
  };
  // A choice made offline waits in the queue and is newer than the backend's row: it wins.
  Captured<std::optional<DataStoragePreference>> queued = co_await captureFailure(_queuedChoice(userId, *lostAt));
  if (queued.failure) {
    logFailure(kTag, "Could not read the upload queue for the storage choice; uploads still wait", queued.failure,
               AppLogger::Level::warning);
    co_return;
  }
  if (moot()) co_return;
  std::optional<DataStoragePreference> preference = *queued.value;
  if (preference) {
    AppLogger::info(kTag, "The storage choice is taken from the user's write still waiting in the upload queue");
  } else {
    Captured<std::optional<nlohmann::ordered_json>> read = co_await captureFailure(
        service->readUserPreference(UserPreferencesService::kStoragePreferenceColumn));
    if (read.failure) {
      logFailure(kTag, "Could not read the storage choice from the backend; uploads still wait", read.failure,
                 AppLogger::Level::warning);
      co_return;
    }
    if (moot()) co_return;
    preference = storedChoice(*read.value);
  }
  if (!preference) {
    AppLogger::info(kTag, "Neither the upload queue nor the backend holds a storage choice; uploads wait for the user's");
    co_return;
  }
  const bool summary = *preference == DataStoragePreference::cloudSync && state().aiMailSummaryEnabled;
  setState(DataPreferencesState{*preference, summary, false});
  DataPreferences::setCurrent(*preference);
  _preferences.setString(DataPreferences::kStoragePreferenceKey, std::string(storageKeyOf(*preference)));
  co_await _settleLostChoice(*preference);
}

Task<std::optional<DataStoragePreference>> DataPreferencesNotifier::_queuedChoice(std::string userId,
                                                                                   std::int64_t lostAt) {
  ReadQueuedPreferenceWrites read = _queued;
  // Since the loss only the user's pick (or a recovery) stores a choice here, never the AI switch.
  const std::optional<std::string> picked = _preferences.getString(DataPreferences::kStoragePreferenceKey);
  const std::vector<QueuedPreferenceWrite> writes = co_await read(std::move(userId));
  for (auto write = writes.rbegin(); write != writes.rend(); ++write) {
    const nlohmann::ordered_json row = nlohmann::ordered_json::parse(write->body, nullptr, false);
    if (!row.is_object()) continue;
    auto value = row.find(UserPreferencesService::kStoragePreferenceColumn);
    if (value == row.end()) continue;  // a write of other columns of the row
    const std::optional<DataStoragePreference> choice = storedChoice(*value);
    if (write->queuedAt <= lostAt) co_return choice;
    if (choice && picked == storageKeyOf(*choice)) co_return choice;
    AppLogger::info(kTag, "A queued write of the storage choice made since it was lost is not the user's pick; passed over");
  }
  co_return std::nullopt;
}

Task<void> DataPreferencesNotifier::_settleLostChoice(DataStoragePreference preference) {
  const std::optional<std::int64_t> lostAt = DataPreferences::lostAt();
  if (!lostAt) co_return;
  PreferencesStore* preferences = &_preferences;  // outlives every graph
  std::shared_ptr<bool> alive = _alive;
  if (preference != DataStoragePreference::cloudSync) {
    DropDeviceKeptUploads drop = _drop;
    const std::exception_ptr failure = co_await captureFailure(drop(*lostAt));
    if (failure) {
      // Held on: sending them now would upload what the user keeps on this device.
      logFailure(kTag, "Could not drop the uploads queued while the storage choice was unknown; uploads still wait",
                 failure, AppLogger::Level::warning);
      co_return;
    }
  }
  if (DataPreferences::lostAt() != lostAt) co_return;  // settled meanwhile
  preferences->remove(DataPreferences::kStoragePreferenceLostKey);
  DataPreferences::setLostAt(std::nullopt);
  if (!*alive) co_return;
  DataPreferencesState known = state();
  known.known = true;
  setState(known);
  AppLogger::info(kTag, "The storage choice is known again (" + std::string(storageKeyOf(preference)) + "); uploads resume");
}

}  // namespace tovra
