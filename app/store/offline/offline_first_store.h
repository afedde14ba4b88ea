// OfflineFirstStore: the offline-first layer under the repository. Reads by policy (local database,
// backend, or both), writes locally first and then sends the backend request, which passes the upload
// queue, so a write made offline reaches the backend later.
//
// Backend failures during a write are logged here: upsert still returns the stored record; remove gives
// false when the backend reported an error (the local row is gone all the same). UI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/async/capture_failure.h"
#include "app/core/async/spawn.h"
#include "app/core/async/task.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/log_failure.h"
#include "app/models/any_record.h"
#include "app/models/record_adapter.h"
#include "app/platform/backend/backend_errors.h"
#include "app/store/offline/backend_provider.h"
#include "app/store/offline/memory_cache.h"
#include "app/store/offline/read_policy.h"
#include "app/store/offline/record_query.h"
#include "app/store/offline/records_database_provider.h"

namespace tovra {

class OfflineFirstStore {
 public:
  static constexpr const char* kTag = "OfflineFirstStore";

  OfflineFirstStore(std::shared_ptr<RecordsDatabaseProvider> local, std::shared_ptr<BackendProvider> remote,
                    std::shared_ptr<MemoryCache> cache)
      : _local(std::move(local)), _remote(std::move(remote)), _cache(std::move(cache)) {}

  RecordsDatabaseProvider& local() { return *_local; }
  const std::shared_ptr<RecordsDatabaseProvider>& localProvider() const { return _local; }
  MemoryCache& cache() { return *_cache; }

  template <class R>
  Task<std::vector<R>> get(RecordQuery query, ReadPolicy policy) {
    return _get<R>(_local, _remote, _cache, std::move(query), policy);
  }

  // The local write, then the backend upsert. Returns the record as stored locally.
  template <class R>
  Task<R> upsert(R record) {
    return _upsert<R>(_local, _remote, _cache, std::move(record));
  }

  // The local delete, then the backend delete. True when a local row was deleted and the backend
  // reported no error.
  template <class R>
  Task<bool> remove(R record) {
    return _remove<R>(_local, _remote, _cache, std::move(record));
  }

  // The association lookup: a read that waits for the backend only when nothing matches locally
  // (unless `policy` says otherwise); none for an empty result.
  template <class R>
  Task<std::optional<std::vector<R>>> getAssociation(RecordQuery query, ReadPolicy policy = ReadPolicy::awaitRemoteWhenNoneExist) {
    return _getAssociation<R>(_local, _remote, _cache, std::move(query), policy);
  }

 private:
  using Local = std::shared_ptr<RecordsDatabaseProvider>;
  using Remote = std::shared_ptr<BackendProvider>;
  using Cache = std::shared_ptr<MemoryCache>;

  template <class R>
  static Task<std::vector<R>> _readLocal(Local local, Cache cache, RecordQuery query) {
    constexpr models::RecordType type = models::recordTypeOf<R>();
    if (auto cached = cache->find(type, query)) {
      std::vector<R> records;
      for (auto& record : *cached) records.push_back(std::get<R>(std::move(record)));
      co_return records;
    }
    std::vector<R> records = co_await local->template get<R>(query);
    if (cache->caches(type)) cache->store(type, query, std::vector<models::AnyRecord>(records.begin(), records.end()));
    co_return records;
  }

  // Fetches the matching backend rows and stores them locally. Rows that do not read as records are
  // skipped with a warning.
  template <class R>
  static Task<void> _hydrate(Local local, Remote remote, Cache cache, RecordQuery query) {
    constexpr models::RecordType type = models::recordTypeOf<R>();
    nlohmann::ordered_json rows = co_await remote->fetchRows(type, query);
    std::vector<R> records;
    for (const auto& row : rows) {
      try {
        records.push_back(models::RecordAdapter<R>::fromBackendRow(row));
      } catch (const models::RecordReadError& e) {
        AppLogger::warning(kTag, std::string("Skipped an unreadable ") + std::string(models::recordTypeName(type)) + " row", e.what());
      }
    }
    if (records.empty()) co_return;
    co_await local->template upsertAll<R>(std::move(records));
    cache->invalidate(type);
  }

  template <class R>
  static Task<void> _hydrateInBackground(Local local, Remote remote, Cache cache, RecordQuery query) {
    const std::exception_ptr failure = co_await captureFailure(_hydrate<R>(local, remote, cache, std::move(query)));
    logFailure(kTag, "Background fetch of " + std::string(models::recordTypeName(models::recordTypeOf<R>())) + " failed", failure);
  }

  template <class R>
  static Task<std::vector<R>> _get(Local local, Remote remote, Cache cache, RecordQuery query, ReadPolicy policy) {
    switch (policy) {
      case ReadPolicy::localOnly:
        co_return co_await _readLocal<R>(local, cache, query);
      case ReadPolicy::alwaysHydrate: {
        std::vector<R> records = co_await _readLocal<R>(local, cache, query);
        spawn(_hydrateInBackground<R>(local, remote, cache, query), kTag);
        co_return records;
      }
      case ReadPolicy::awaitRemote:
        co_await _hydrate<R>(local, remote, cache, query);
        co_return co_await _readLocal<R>(local, cache, query);
      case ReadPolicy::awaitRemoteWhenNoneExist: {
        std::vector<R> records = co_await _readLocal<R>(local, cache, query);
        if (!records.empty()) co_return records;
        const std::exception_ptr failure = co_await captureFailure(_hydrate<R>(local, remote, cache, query));
        if (failure) {
          logFailure(kTag, "Fetch of " + std::string(models::recordTypeName(models::recordTypeOf<R>())) + " failed", failure);
          co_return std::vector<R>();
        }
        co_return co_await _readLocal<R>(local, cache, query);
      }
    }
    co_return std::vector<R>();
  }

  template <class R>
  static Task<R> _upsert(Local local, Remote remote, Cache cache, R record) {
    constexpr models::RecordType type = models::recordTypeOf<R>();
    R stored = co_await local->template upsert<R>(std::move(record));
    cache->invalidate(type);
    nlohmann::ordered_json row = models::RecordAdapter<R>::toBackendRow(stored);
    try {
      co_await remote->upsertRow(type, std::move(row));
    } catch (const RestWriteHeld&) {
      AppLogger::debug(kTag, std::string("Upload of ") + std::string(models::recordTypeName(type)) +
                                 " waits behind an older write of its record");
    } catch (const std::exception& e) {
      AppLogger::warning(kTag, std::string("Upload of ") + std::string(models::recordTypeName(type)) + " failed; it stays queued",
                         e.what());
    }
    co_return stored;
  }

  template <class R>
  static Task<bool> _remove(Local local, Remote remote, Cache cache, R record) {
    constexpr models::RecordType type = models::recordTypeOf<R>();
    const nlohmann::ordered_json id = models::RecordAdapter<R>::toBackendRow(record).value("id", nlohmann::ordered_json());
    const int deleted = co_await local->template remove<R>(std::move(record));
    cache->invalidate(type);
    bool remoteOk = true;
    if (!id.is_null()) {
      try {
        co_await remote->deleteRow(type, id);
      } catch (const std::exception& e) {
        remoteOk = false;
        AppLogger::warning(kTag, std::string("Remote delete of ") + std::string(models::recordTypeName(type)) + " failed", e.what());
      }
    }
    co_return deleted > 0 && remoteOk;
  }

  template <class R>
  static Task<std::optional<std::vector<R>>> _getAssociation(Local local, Remote remote, Cache cache, RecordQuery query,
                                                             ReadPolicy policy) {
    std::vector<R> records = co_await _get<R>(local, remote, cache, std::move(query), policy);
    if (records.empty()) co_return std::nullopt;
    co_return records;
  }

  Local _local;
  Remote _remote;
  Cache _cache;
};

}  // namespace tovra
