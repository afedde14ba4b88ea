#include "app/store/offline/memory_cache.h"

namespace tovra {

std::string MemoryCache::_key(const RecordQuery& query) {
  nlohmann::ordered_json key = nlohmann::ordered_json::array();
  for (const auto& condition : query.where) key.push_back({condition.field, condition.value});
  key.push_back(query.limit ? nlohmann::ordered_json(*query.limit) : nlohmann::ordered_json(nullptr));
  auto micros = [](const std::optional<DateTime>& time) {
    return time ? nlohmann::ordered_json(time->microsecondsSinceEpoch()) : nlohmann::ordered_json(nullptr);
  };
  for (const auto& window : query.within)
    key.push_back({window.field, micros(window.from), micros(window.to),
                   window.compare == TimeCondition::Compare::wallClock});
  return key.dump();
}

std::optional<std::vector<models::AnyRecord>> MemoryCache::find(models::RecordType type, const RecordQuery& query) const {
  if (!caches(type)) return std::nullopt;
  auto forType = _entries.find(type);
  if (forType == _entries.end()) return std::nullopt;
  auto entry = forType->second.find(_key(query));
  if (entry == forType->second.end()) return std::nullopt;
  return entry->second;
}

void MemoryCache::store(models::RecordType type, const RecordQuery& query, std::vector<models::AnyRecord> records) {
  if (!caches(type)) return;
  _entries[type][_key(query)] = std::move(records);
}

void MemoryCache::invalidate(models::RecordType type) {
  _entries.erase(type);
  ++_writes[type];
}

std::uint64_t MemoryCache::writeCount(models::RecordType type) const {
  auto found = _writes.find(type);
  return _clears + (found == _writes.end() ? 0 : found->second);
}

}  // namespace tovra
