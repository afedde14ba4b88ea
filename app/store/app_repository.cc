#include "app/store/app_repository.h"

#include <chrono>
#include <set>
#include <string_view>
#include <stdexcept>
#include <system_error>

#include "app/config/app_config.h"
#include "app/core/async/capture_failure.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/log_failure.h"
#include "app/core/http/url_path.h"
#include "app/core/sqlite/sqlite.h"
#include "app/models/record_adapter.h"
#include "app/platform/backend/authenticated_http_client.h"
#include "app/platform/credentials/credential_store.h"
#include "app/platform/desktop/app_support_dir.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/store/data_storage_preference.h"
#include "app/store/records_database.h"
#include "app/store/database_files.h"
#include "app/store/one_time_reset.h"
#include "app/store/repository_upkeep.h"

namespace tovra {
namespace {

using models::RecordType;
namespace fs = std::filesystem;
constexpr const char* kTag = AppRepository::kTag;
// The records database as the last clear of all local data left it (one copy, replaced each time).
constexpr const char* kBeforeClearFileName = "tovra_repository.before-clear.sqlite";

// The backend client's sender: whichever upload queue is current. The client outlives the queues (a
// clear of all local data replaces the queue, not the client and its session).
class QueueDoor final : public HttpSender {
 public:
  void setQueue(std::shared_ptr<HttpJobs> queue) { _queue = queue; }
  Task<HttpResponse> send(HttpRequest request) override {
    std::shared_ptr<HttpJobs> queue = _queue.lock();
    if (!queue) throw HttpTransportError(HttpTransportError::Kind::cancelled, "The upload queue is closed");
    return queue->send(std::move(request));
  }

 private:
  std::weak_ptr<HttpJobs> _queue;
};

struct ProcessWide {
  AppRepository::Environment environment;
  SingleFlight<> configuring;
  std::unique_ptr<CredentialStore> ownCredentials;
  std::shared_ptr<QueueDoor> door = std::make_shared<QueueDoor>();
  std::unique_ptr<BackendClient> backend;
};

ProcessWide& processWide() {
  static ProcessWide* state = new ProcessWide();  // never destroyed: the backend client lives for the process
  return *state;
}

// The store of the backend session: the environment's, else the desktop's Secret Service.
CredentialStore& sessionCredentials(ProcessWide& state) {
  if (state.environment.credentials) return *state.environment.credentials;
  if (!state.ownCredentials) state.ownCredentials = std::make_unique<SecretServiceCredentialStore>();
  return *state.ownCredentials;
}

// Where the database factory keeps its files when the application-support directory cannot be had.
fs::path factoryDefaultDirectory() {
  fs::path dir = fs::current_path() / "databases";
  fs::create_directories(dir);
  return dir;
}

// Runs the reset unless it has run. It moves stale files aside and never deletes them; a records
// database it cannot read ends the start (the error names where it went).
Task<void> oneTimeReset(fs::path directory) {
  PreferencesStore* preferences = processWide().environment.preferences;
  if (!preferences) throw std::logic_error("No preferences store to remember the reset in");
  if (preferences->getBool(AppRepository::kQueueResetDoneKey).value_or(false)) co_return;
  const fs::path records = directory / kRecordsDatabaseFileName;
  const fs::path queue = directory / kUploadQueueDatabaseFileName;
  const DateTime now = DateTime::now();
  auto reset = [records, queue, now] { return resetDatabaseFiles(records, queue, now, std::chrono::seconds(5)); };
  const OneTimeResetOutcome outcome = co_await onWorker(std::move(reset));
  using Kind = OneTimeResetOutcome::Kind;
  switch (outcome.kind) {
    case Kind::postponed:
      // Left unset, and the start ends here: opening the database would migrate it past the cut-off,
      // and the next start would take it for current.
      AppLogger::info(kTag, "One-time reset postponed: the local database is in use by another process.");
      throw RecordsDatabaseBusy();
    case Kind::kept:
      AppLogger::info(kTag, "One-time reset skipped: the local database is already current.");
      break;
    case Kind::done:
    case Kind::unreadable:
      // A fresh install has nothing to clear.
      if (outcome.kind == Kind::done && !(outcome.recordsKeptAs.empty() && outcome.queueKeptAs.empty()))
        AppLogger::info(kTag, "One-time reset: cleared offline queue and local database successfully.");
      for (const fs::path& kept : {outcome.recordsKeptAs, outcome.queueKeptAs})
        if (!kept.empty()) AppLogger::info(kTag, "One-time reset kept " + kept.filename().string());
      break;
  }
  preferences->setBool(AppRepository::kQueueResetDoneKey, true);
  if (outcome.kind == Kind::unreadable) throw UnreadableRecordsDatabase(outcome.recordsKeptAs);
}

// Sends the queued jobs one after another, oldest first, until the queue is empty or a job stays.
// As at a tick, jobs in back-off are passed over: a job the backend keeps refusing holds up no other.
Task<void> sendQueuedJobs(std::shared_ptr<HttpJobs> jobs) {
  while (true) {
    std::optional<HttpJob> job = co_await jobs->prepareNext();
    if (!job) co_return;
    bool stays = true;
    try {
      HttpJobs::Transmission sent = co_await jobs->transmit(std::move(*job));
      stays = !sent.removed;
    } catch (const std::exception& e) {
      AppLogger::warning(kTag, "Error transmitting request during manual queue flush", e.what());
    }
    if (stays) co_return;
  }
}

// A close that fails (the database may have been closed already) is only noted: the repository is
// dropped all the same, and whatever comes next (a clear, a restore swapped in) works on the files.
Task<void> closeNotingFailure(Task<void> close, std::string what) {
  std::exception_ptr failure = co_await captureFailure(std::move(close));
  logFailure(kTag, "Could not close " + what + "; the repository is dropped all the same", failure, AppLogger::Level::debug);
}

bool isDeviceKeptType(RecordType type, bool includeCategorizationRequests) {
  switch (type) {
    case RecordType::AppSession:
    case RecordType::HourlyCategoryAggregate:
    case RecordType::HourlyAppAggregate:
    case RecordType::DailySummary:
    case RecordType::Task:
    case RecordType::TrackingRule:
    case RecordType::UserCategorySetting:
    case RecordType::Project:
    case RecordType::ProjectAssignmentRule:
    case RecordType::HourlyProjectAggregate:
      return true;
    case RecordType::CategorizationRequest:
      return includeCategorizationRequests;
    default:
      return false;
  }
}

}  // namespace

std::shared_ptr<AppRepository> AppRepository::_instance;

AppRepository::Environment& AppRepository::environment() { return processWide().environment; }

AppRepository& AppRepository::instance() {
  if (!_instance) throw std::logic_error("AppRepository must be configured first.");
  return *_instance;
}

BackendClient& AppRepository::backendClient() {
  if (!processWide().backend) throw std::logic_error("The backend client is not initialised; configure AppRepository first.");
  return *processWide().backend;
}

bool AppRepository::hasBackendClient() { return static_cast<bool>(processWide().backend); }

Task<std::optional<std::string>> AppRepository::signedInUserId() {
  ProcessWide& state = processWide();
  if (state.backend && state.backend->auth().isInitialized()) {
    std::optional<BackendUser> user = state.backend->auth().currentUser();
    co_return user ? std::optional<std::string>(user->id) : std::nullopt;
  }
  // Before the backend client recovers it: the session as the credential store keeps it.
  try {
    std::optional<std::string> stored = co_await sessionCredentials(state).read(BackendClient::Options().sessionStorageKey);
    if (!stored) co_return std::nullopt;
    co_return Session::fromJson(nlohmann::ordered_json::parse(*stored)).user.id;
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Could not read who is signed in", e.what());
    throw;
  }
}

fs::path AppRepository::anchorDatabasesPath() {
  const auto& provider = processWide().environment.applicationSupportDirectoryProvider;
  fs::path directory = provider ? provider() : appSupportDir();
  fs::create_directories(directory);
  return directory;
}

bool AppRepository::shouldBypassRemote(RecordType type) {
  const AppConfig& config = AppConfig::instance();
  // Not whether they are uploaded: while the choice is unknown they are queued and held (holdUploads),
  // to go up under a cloud choice or be dropped under an offline one.
  if (DataPreferences::current() != DataStoragePreference::cloudSync && isDeviceKeptType(type, false)) return true;
  switch (type) {
    case RecordType::AppSession:
      return !config.syncSessions;
    case RecordType::HourlyCategoryAggregate:
    case RecordType::HourlyAppAggregate:
      return !config.syncHourlyAggregates;
    case RecordType::DailySummary:
      return !config.syncDailySummaries;
    case RecordType::Task:
      return !config.syncTasks;
    case RecordType::Project:
    case RecordType::ProjectAssignmentRule:
      return !config.enableProjects;
    case RecordType::HourlyProjectAggregate:
      return !config.enableProjects || !config.syncHourlyProjectAggregates;
    default:
      return false;
  }
}

bool AppRepository::shouldBypassRemoteRead(RecordType type) {
  if (!DataPreferences::uploadsToCloud() && isDeviceKeptType(type, true))
    return type != RecordType::TrackingRule;
  return shouldBypassRemote(type);
}

Task<void> AppRepository::configure(std::string clientKey, std::string url) {
  if (_instance) co_return;
  auto configureOnce = [clientKey, url] { return _configure(clientKey, url); };
  co_await processWide().configuring.run(configureOnce);
}

Task<void> AppRepository::_configure(std::string clientKey, std::string url) {
  ProcessWide& state = processWide();

  // 1. The databases directory.
  fs::path directory;
  try {
    directory = anchorDatabasesPath();
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Could not anchor databases path; keeping factory default", e.what());
    directory = factoryDefaultDirectory();
  }

  // 2. A backup restore staged by the previous run.
  if (state.environment.applyPendingRestore) {
    try {
      if (co_await state.environment.applyPendingRestore(directory)) AppLogger::info(kTag, "Applied pending backup restore.");
    } catch (const std::exception& e) {
      AppLogger::error(kTag, "Pending backup restore failed", e.what());
    }
  }

  // 3. The one-time reset of both databases.
  try {
    co_await oneTimeReset(directory);
  } catch (const UnreadableRecordsDatabase& e) {
    AppLogger::error(kTag, "Local database unreadable; set aside", e.keptAs().filename().string());
    throw;  // the start cannot go on over it: its error names the file kept
  } catch (const RecordsDatabaseBusy&) {
    throw;  // nothing moved; a later start runs the reset
  } catch (const std::exception& e) {
    AppLogger::error(kTag, "One-time reset failed", e.what());
  }

  // 4. The authenticated client, 5. the upload queue over it.
  std::shared_ptr<AuthenticatedHttpClient> http = AuthenticatedHttpClient::overDefaultClient(clientKey);
  std::shared_ptr<sqlite::Database> queueDatabase = co_await sqlite::Database::open(directory / kUploadQueueDatabaseFileName);
  HttpJobs::Options queueOptions;
  // Each job waits for the user it was queued for: nothing goes out signed out or as someone else.
  queueOptions.currentUser = []() -> std::optional<std::string> {
    const std::unique_ptr<BackendClient>& backend = processWide().backend;
    if (!backend) return std::nullopt;
    if (std::optional<BackendUser> user = backend->auth().currentUser()) return user->id;
    return std::nullopt;
  };
  // An offline user's records must not go up because the preferences file that held the choice broke.
  queueOptions.holdUploads = [] { return !DataPreferences::isKnown(); };
  std::shared_ptr<HttpJobs> jobs = HttpJobs::create(queueDatabase, http, std::move(queueOptions));

  // 6. The hosted-backend client, whose traffic all passes the queue.
  state.door->setQueue(jobs);
  if (!state.backend) {
    BackendClient::Options options;
    options.url = url;
    options.anonKey = clientKey;
    state.backend = std::make_unique<BackendClient>(options, *state.door, sessionCredentials(state));
    http->setBackendAuth(&state.backend->auth());
    co_await state.backend->auth().initialize();
  } else {
    http->setBackendAuth(&state.backend->auth());
  }

  // 7. The repository, in the slot from here on.
  std::shared_ptr<sqlite::Database> recordsDatabase = co_await openRecordsDatabase(directory);
  auto store = std::make_shared<OfflineFirstStore>(std::make_shared<RecordsDatabaseProvider>(recordsDatabase),
                                                   std::make_shared<BackendProvider>(*state.backend),
                                                   std::make_shared<MemoryCache>());
  _instance = std::shared_ptr<AppRepository>(new AppRepository(directory, store, jobs));

  // 8. Schema and queue.
  co_await migrateRecordsDatabase(recordsDatabase);
  co_await jobs->initialize();
  jobs->start();

  // 9. Uploads of rules deleted meanwhile would fail at the head of the queue for ever.
  jobs->stop();
  try {
    const int dropped = co_await dropUploadsForDeletedRules(queueDatabase, recordsDatabase);
    if (dropped > 0) AppLogger::info(kTag, "Dropped " + std::to_string(dropped) + " stuck uploads for deleted rules.");
  } catch (const std::exception& e) {
    AppLogger::error(kTag, "Failed to drop stuck uploads for deleted rules", e.what());
  }

  // 10.
  jobs->start();

  // 11.
  try {
    co_await stripExeFromAppNames(recordsDatabase);
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Failed to strip .exe from app names", e.what());
  }
}

Task<void> AppRepository::deleteOfflineQueueJobsForDifferentUser(std::string userId) {
  auto self = shared_from_this();
  try {
    std::vector<HttpJob> jobs = co_await _jobs->jobs();
    std::vector<std::int64_t> ids = jobsOfOtherUsers(jobs, userId);
    if (!ids.empty()) {
      const std::size_t count = ids.size();
      co_await _jobs->deleteJobs(std::move(ids));
      AppLogger::debug(kTag, "Deleted " + std::to_string(count) + " jobs from offline queue with different user_id.");
    }
    // Nothing of another account stays in the file under this session, not even what was set aside.
    std::vector<std::int64_t> setAside = jobsOfOtherUsers(co_await _jobs->setAsideJobs(), userId);
    if (!setAside.empty()) {
      const std::size_t count = setAside.size();
      co_await _jobs->deleteSetAsideJobs(std::move(setAside));
      AppLogger::debug(kTag, "Deleted " + std::to_string(count) + " set-aside jobs with different user_id.");
    }
  } catch (const std::exception& e) {
    AppLogger::error(kTag, "Error filtering offline queue by user_id", e.what());
  }
}

Task<int> AppRepository::dropDeviceKeptUploadsSince(std::int64_t sinceMillis) {
  auto self = shared_from_this();
  std::set<std::string, std::less<>> tables;
  for (const models::AdapterDescription* adapter : models::recordAdapterDescriptions())
    if (isDeviceKeptType(adapter->type, false)) tables.insert(std::string(adapter->backendTable));
  const std::vector<HttpJob> queued = co_await _jobs->jobs();
  std::vector<std::int64_t> ids;
  for (const HttpJob& job : queued) {
    if (job.createdAt >= sinceMillis && tables.contains(restTableOf(job.url))) ids.push_back(job.id);
  }
  const int dropped = co_await _jobs->deleteJobs(std::move(ids));
  if (dropped > 0)
    AppLogger::info(kTag, "Dropped " + std::to_string(dropped) +
                              " uploads queued while the storage choice was unknown; their records stay on this device.");
  co_return dropped;
}

Task<void> AppRepository::clearOfflineQueue() {
  auto self = shared_from_this();
  const bool wasRunning = _jobs->isRunning();
  _jobs->stop();
  try {
    co_await _jobs->deleteAllJobs();
    AppLogger::debug(kTag, "Cleared all jobs from offline queue SQLite database.");
  } catch (const std::exception& e) {
    AppLogger::error(kTag, "Error clearing offline queue database table", e.what());
  }
  if (wasRunning && !_cleared) _jobs->start();
}

Task<void> AppRepository::flushOfflineQueue() {
  auto self = shared_from_this();
  const bool wasRunning = _jobs->isRunning();
  _jobs->stop();
  std::exception_ptr failure = co_await captureFailure(sendQueuedJobs(_jobs));
  if (wasRunning && !_cleared) _jobs->start();
  if (failure) std::rethrow_exception(failure);
}

Task<void> AppRepository::close() {
  auto self = shared_from_this();
  _cleared = true;
  _jobs->stop();
  co_await closeNotingFailure(_store->local().close(), "the records database");
  co_await closeNotingFailure(_jobs->close(), "the upload queue database");
  processWide().door->setQueue(nullptr);
  if (_instance == self) _instance.reset();
}

Task<void> AppRepository::clearAllLocalData() {
  auto self = shared_from_this();
  co_await close();
  // Sessions, and in the offline modes every record, exist nowhere else: the cleared database is kept.
  const fs::path records = _directory / kRecordsDatabaseFileName;
  const fs::path kept = _directory / kBeforeClearFileName;
  auto keep = [records, kept] { keepDatabaseAs(records, kept); };
  co_await onWorker(std::move(keep));
  removeDatabaseFiles(_directory / kUploadQueueDatabaseFileName);
}

Task<void> AppRepository::resetForTesting() {
  ProcessWide& state = processWide();
  if (std::shared_ptr<AppRepository> repository = _instance) {
    repository->_cleared = true;
    repository->_jobs->stop();
    co_await closeNotingFailure(repository->_store->local().close(), "the records database");
    co_await closeNotingFailure(repository->_jobs->close(), "the upload queue database");
    _instance.reset();
  }
  state.door->setQueue(nullptr);
  state.backend.reset();
  state.ownCredentials.reset();
}

}  // namespace tovra
