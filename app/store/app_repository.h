// AppRepository: the one process-wide store through which every part of the app reads and writes the
// records. It joins the local records database, the hosted backend's REST tables and the persistent
// upload queue: writes go to the local database first and then, unless the record type stays on the
// device (shouldBypassRemote), to the backend through the queue, so the app works offline and catches
// up later. Reads follow a read policy (always hydrate unless the caller picks another); types read
// local only (shouldBypassRemoteRead) ignore it.
//
//   co_await AppRepository::configure(key, url);            // once, at start-up
//   auto& repository = AppRepository::instance();
//   auto rules = co_await repository.get<models::TrackingRule>(std::nullopt, ReadPolicy::localOnly);
//
// configure fills the instance slot once; further calls change nothing until clearAllLocalData empties
// it. The hosted-backend client configure sets up lives for the whole process. UI thread only; every
// log line carries the tag "AppRepository".
// Process-wide because start-up configures it before any provider graph exists, a clear of local data
// replaces it under the graph, and its backend client must outlive every graph (quit flush, sign-in links).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/async/single_flight.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_thread.h"
#include "app/models/any_record.h"
#include "app/models/record_type.h"
#include "app/platform/backend/backend_client.h"
#include "app/store/offline/http_jobs.h"
#include "app/store/offline/offline_first_store.h"
#include "app/store/offline/read_policy.h"
#include "app/store/offline/record_query.h"
#include "app/store/offline/records_database_provider.h"

namespace tovra {

class CredentialStore;
class PreferencesStore;

class AppRepository : public std::enable_shared_from_this<AppRepository> {
 public:
  static constexpr const char* kTag = "AppRepository";
  // Set once the one-time reset of both databases has run.
  static constexpr const char* kQueueResetDoneKey = "has_cleared_queue_for_uuid_v5_v2";

  // What configure takes from the rest of the process; set before the first configure.
  struct Environment {
    // The directory the databases live in. Empty: the per-user application-support directory.
    std::function<std::filesystem::path()> applicationSupportDirectoryProvider;
    // Applies a backup restore staged for this start in the given directory; true when one was applied.
    // Empty: nothing is ever staged.
    std::function<Task<bool>(std::filesystem::path)> applyPendingRestore;
    // Holds the one-time reset's flag. Without one the reset is not run (it logs its failure).
    PreferencesStore* preferences = nullptr;
    // Keeps the backend session. Empty: the desktop's Secret Service.
    CredentialStore* credentials = nullptr;
  };
  static Environment& environment();

  // Sets up the instance slot once, in the steps of the start-up contract (databases directory,
  // pending restore, one-time reset, authenticated client, upload queue, backend client, repository,
  // migrations, upkeep). Does nothing while the slot is filled; a call while another runs waits for it
  // and shares its outcome. Failures of the steps from the authenticated client to the migrations reach
  // the callers; the slot may be filled all the same. So does UnreadableRecordsDatabase, when the
  // one-time reset set aside a records database it cannot read, and RecordsDatabaseBusy, when another
  // process held the records database so the reset could not run.
  static Task<void> configure(std::string clientKey, std::string url);
  // The configured repository. Throws std::logic_error "AppRepository must be configured first." while
  // the slot is empty.
  static AppRepository& instance();
  static std::shared_ptr<AppRepository> sharedInstance() { return _instance; }
  // The hosted-backend client set up by the first configure; it stays for the process. Throws
  // std::logic_error before that.
  static BackendClient& backendClient();
  static bool hasBackendClient();
  // The id of the signed-in user, or none: the backend client's session once it has one, before that the
  // session the credential store keeps. Throws when that store or the session in it cannot be read: who
  // is signed in is then not known, which is not the same as nobody.
  static Task<std::optional<std::string>> signedInUserId();

  // The databases directory: the application-support directory, created when missing.
  static std::filesystem::path anchorDatabasesPath();

  // True when writes and deletes of the type stay in the local database.
  static bool shouldBypassRemote(models::RecordType type);
  // True when reads of the type are local only.
  static bool shouldBypassRemoteRead(models::RecordType type);

  template <class R>
  Task<std::vector<R>> get(std::optional<RecordQuery> query = std::nullopt, std::optional<ReadPolicy> policy = std::nullopt) {
    TOVRA_ASSERT_UI_THREAD();
    constexpr models::RecordType type = models::recordTypeOf<R>();
    const ReadPolicy effective = shouldBypassRemoteRead(type) ? ReadPolicy::localOnly : policy.value_or(ReadPolicy::alwaysHydrate);
    return _get<R>(shared_from_this(), query.value_or(RecordQuery()), effective);
  }

  template <class R>
  Task<std::vector<R>> get(ReadPolicy policy) {
    return get<R>(std::nullopt, policy);
  }

  // Returns the record as stored (carrying its local row key).
  template <class R>
  Task<R> upsert(R record) {
    TOVRA_ASSERT_UI_THREAD();
    return _upsert<R>(shared_from_this(), std::move(record));
  }

  // True when a local row was deleted (and, for a type that reaches the backend, the backend reported no
  // error).
  template <class R>
  Task<bool> remove(R record) {
    TOVRA_ASSERT_UI_THREAD();
    return _remove<R>(shared_from_this(), std::move(record));
  }

  // The records matching the query, or none when nothing matched. Lookups of the same single condition
  // that overlap share one read.
  template <class R>
  Task<std::optional<std::vector<R>>> getAssociation(RecordQuery query) {
    TOVRA_ASSERT_UI_THREAD();
    return _getAssociation<R>(shared_from_this(), std::move(query));
  }

  // Removes the queued and the set-aside uploads of another user: queued for them, or naming them by URL
  // filter or body.
  Task<void> deleteOfflineQueueJobsForDifferentUser(std::string userId);
  // Removes the queued uploads, stored at or after `sinceMillis`, of the record types an offline storage
  // mode keeps on this device: once the choice, unknown meanwhile, turns out to be such a mode. Their
  // records stay in the local database. Returns how many went.
  Task<int> dropDeviceKeptUploadsSince(std::int64_t sinceMillis);
  // Empties the upload queue, with the uploads it set aside.
  Task<void> clearOfflineQueue();
  // Sends the queued jobs one after another, oldest first, until the queue is empty or a job stays.
  Task<void> flushOfflineQueue();
  // Stops the queue, closes both databases and empties the instance slot; the caller then configures
  // again, which opens the same files (a staged restore swapped in first).
  Task<void> close();
  // Closes (as close does), keeps the records database as
  // "tovra_repository.before-clear.sqlite" (one copy, replaced each time), deletes the upload queue's
  // file and empties the instance slot; the caller then configures again for a fresh, empty repository.
  Task<void> clearAllLocalData();

  // The local database itself, for writes that must never reach the backend (running blocks).
  RecordsDatabaseProvider& localDatabase() { return _store->local(); }
  // Grows with every write or delete of the type that finished here (read hydration included), so a
  // view of records read earlier can tell that it may be stale.
  std::uint64_t finishedWrites(models::RecordType type) const { return _store->cache().writeCount(type); }
  HttpJobs& uploadQueue() { return *_jobs; }
  const std::filesystem::path& databasesDirectory() const { return _directory; }

  // Tests only: closes the configured repository (if any) and forgets the backend client, so that the
  // next configure starts from nothing.
  static Task<void> resetForTesting();

  AppRepository(const AppRepository&) = delete;
  AppRepository& operator=(const AppRepository&) = delete;

 private:
  // An association lookup's records, of whichever type it read.
  using Association = std::optional<std::vector<models::AnyRecord>>;

  AppRepository(std::filesystem::path directory, std::shared_ptr<OfflineFirstStore> store, std::shared_ptr<HttpJobs> jobs)
      : _directory(std::move(directory)), _store(std::move(store)), _jobs(std::move(jobs)) {}

  static Task<void> _configure(std::string clientKey, std::string url);

  template <class R>
  static Task<std::vector<R>> _get(std::shared_ptr<AppRepository> self, RecordQuery query, ReadPolicy policy) {
    co_return co_await self->_store->get<R>(std::move(query), policy);
  }

  template <class R>
  static Task<R> _upsert(std::shared_ptr<AppRepository> self, R record) {
    if (!shouldBypassRemote(models::recordTypeOf<R>())) co_return co_await self->_store->upsert<R>(std::move(record));
    R stored = co_await self->_store->local().upsert<R>(std::move(record));
    self->_store->cache().invalidate(models::recordTypeOf<R>());
    co_return stored;
  }

  template <class R>
  static Task<bool> _remove(std::shared_ptr<AppRepository> self, R record) {
    if (!shouldBypassRemote(models::recordTypeOf<R>())) co_return co_await self->_store->remove<R>(std::move(record));
    const int deleted = co_await self->_store->local().remove<R>(std::move(record));
    self->_store->cache().invalidate(models::recordTypeOf<R>());
    co_return deleted > 0;
  }

  template <class R>
  static std::vector<R> _typed(const std::vector<models::AnyRecord>& records) {
    std::vector<R> out;
    out.reserve(records.size());
    for (const auto& record : records) out.push_back(std::get<R>(record));
    return out;
  }

  template <class R>
  static Task<std::optional<std::vector<R>>> _getAssociation(std::shared_ptr<AppRepository> self, RecordQuery query) {
    constexpr models::RecordType type = models::recordTypeOf<R>();
    const ReadPolicy policy = shouldBypassRemoteRead(type) ? ReadPolicy::localOnly : ReadPolicy::awaitRemoteWhenNoneExist;
    const std::optional<std::string> key = singleConditionKey(type, query);
    if (!key) co_return co_await self->_store->getAssociation<R>(std::move(query), policy);
    auto lookUp = [self, query, policy] { return _lookUpAssociation<R>(self, query, policy); };
    Association found = co_await self->_lookups.run(*key, lookUp);
    if (!found) co_return std::nullopt;
    co_return _typed<R>(*found);
  }

  template <class R>
  static Task<Association> _lookUpAssociation(std::shared_ptr<AppRepository> self, RecordQuery query, ReadPolicy policy) {
    std::optional<std::vector<R>> found = co_await self->_store->getAssociation<R>(std::move(query), policy);
    if (!found) co_return std::nullopt;
    co_return std::vector<models::AnyRecord>(found->begin(), found->end());
  }

  static std::shared_ptr<AppRepository> _instance;

  std::filesystem::path _directory;
  std::shared_ptr<OfflineFirstStore> _store;
  std::shared_ptr<HttpJobs> _jobs;
  SingleFlightGroup<Association> _lookups;  // by the lookup's single condition
  bool _cleared = false;
};

}  // namespace tovra
