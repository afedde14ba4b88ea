// MemoryCache: query results of the record types it is told to cache, kept until a write of that type.
//
// The repository gives it no types, so there it caches nothing; a type is cached only when named.
// It also counts the finished writes of every type, so a view kept elsewhere can tell it went stale.
// UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/models/any_record.h"
#include "app/models/record_type.h"
#include "app/store/offline/record_query.h"

namespace tovra {

class MemoryCache {
 public:
  explicit MemoryCache(std::set<models::RecordType> cachedTypes = {}) : _cachedTypes(std::move(cachedTypes)) {}

  bool caches(models::RecordType type) const { return _cachedTypes.count(type) > 0; }
  // The records last stored for this type and query, or none.
  std::optional<std::vector<models::AnyRecord>> find(models::RecordType type, const RecordQuery& query) const;
  // Ignored for a type that is not cached.
  void store(models::RecordType type, const RecordQuery& query, std::vector<models::AnyRecord> records);
  // Forgets every result of the type (after a write or delete of it) and counts the write.
  void invalidate(models::RecordType type);
  void clear() {
    _entries.clear();
    ++_clears;
  }
  // Grows at every invalidate of the type and every clear; never goes back.
  std::uint64_t writeCount(models::RecordType type) const;

 private:
  static std::string _key(const RecordQuery& query);
  std::set<models::RecordType> _cachedTypes;
  std::map<models::RecordType, std::map<std::string, std::vector<models::AnyRecord>>> _entries;
  std::map<models::RecordType, std::uint64_t> _writes;
  std::uint64_t _clears = 0;
};

}  // namespace tovra
