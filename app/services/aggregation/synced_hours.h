// SyncedHours: the row keys of ended blocks already handed to the repository's upsert, kept in the
// preference "synced_hours", so that an unchanged ended row is handed over once, not at every rebuild.
//
//   synced.loadOnce(preferences, now);
//   if (!synced.contains(key)) { ...upsert...; synced.mark(key); }
//   synced.writeIfChanged(preferences);
//
// One set per AggregationService, shared by its rebuilds: it is read and pruned at the first rebuild
// only, and later rebuilds add to it. A key is dropped at that first read when its block (the key's second
// "|" field) is unreadable or 10 days old, so rows of older days are handed over again once per run.
// UI thread only.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "app/core/time/date_time.h"

namespace tovra {

class PreferencesStore;

class SyncedHours {
 public:
  static constexpr const char* kPreferenceKey = "synced_hours";

  // Reads and prunes the stored keys at the first call; writes the kept ones back when any was dropped.
  void loadOnce(PreferencesStore& preferences, DateTime now);
  bool contains(const std::string& key) const { return _keys.count(key) != 0; }
  void mark(const std::string& key);
  // Writes the whole set when keys were marked since it was last written. Once per save rather than
  // once per key: the list holds up to ten days of keys.
  void writeIfChanged(PreferencesStore& preferences);

 private:
  bool _loaded = false;
  std::vector<std::string> _inOrder;  // as written to the preference
  std::unordered_set<std::string> _keys;
  bool _unwritten = false;
};

}  // namespace tovra
