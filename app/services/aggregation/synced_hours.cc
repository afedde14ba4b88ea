#include "app/services/aggregation/synced_hours.h"

#include <chrono>
#include <optional>

#include "app/platform/prefs/preferences_store.h"

namespace tovra {
namespace {

constexpr std::chrono::seconds kKeptFor{864000};  // 10 days

// The first two fields of every row key are fixed ("app" or the user id, then the block), so an
// application name holding "|" never moves the block.
bool keep(const std::string& key, const DateTime& cutoff) {
  const std::size_t first = key.find('|');
  if (first == std::string::npos) return false;
  const std::size_t second = key.find('|', first + 1);
  const std::string field = key.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  const std::optional<DateTime> block = DateTime::tryParse(field);
  return block && *block > cutoff;
}

}  // namespace

void SyncedHours::loadOnce(PreferencesStore& preferences, DateTime now) {
  if (_loaded) return;
  _loaded = true;
  const std::vector<std::string> stored = preferences.getStringList(kPreferenceKey).value_or(std::vector<std::string>{});
  const DateTime cutoff = now.toUtc() - kKeptFor;
  std::unordered_set<std::string> seen;
  bool dropped = false;
  for (const std::string& key : stored) {
    if (!seen.insert(key).second) continue;
    if (!keep(key, cutoff)) {
      dropped = true;
      continue;
    }
    _keys.insert(key);
    _inOrder.push_back(key);
  }
  if (dropped) preferences.setStringList(kPreferenceKey, _inOrder);
}

void SyncedHours::mark(const std::string& key) {
  if (!_keys.insert(key).second) return;
  _inOrder.push_back(key);
  _unwritten = true;
}

void SyncedHours::writeIfChanged(PreferencesStore& preferences) {
  if (!_unwritten) return;
  _unwritten = false;
  preferences.setStringList(kPreferenceKey, _inOrder);
}

}  // namespace tovra
