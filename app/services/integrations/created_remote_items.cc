#include "app/services/integrations/created_remote_items.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/platform/prefs/preferences_store.h"

namespace tovra {

std::string CreatedRemoteItems::preferenceKey(const std::string& providerId) {
  return "task_sync_created_items_" + providerId;
}

CreatedRemoteItems::CreatedRemoteItems(PreferencesStore* preferences, std::string providerId)
    : _preferences(preferences), _key(preferenceKey(providerId)) {}

bool CreatedRemoteItems::contains(const std::string& itemId) const {
  if (!_preferences) return false;
  const auto ids = _preferences->getStringList(_key).value_or(std::vector<std::string>{});
  return std::find(ids.begin(), ids.end(), itemId) != ids.end();
}

void CreatedRemoteItems::add(const std::string& itemId) {
  if (!_preferences || contains(itemId)) return;
  auto ids = _preferences->getStringList(_key).value_or(std::vector<std::string>{});
  ids.push_back(itemId);
  _preferences->setStringList(_key, ids);
}

void CreatedRemoteItems::forget(const std::string& itemId) {
  if (!_preferences) return;
  auto ids = _preferences->getStringList(_key).value_or(std::vector<std::string>{});
  if (std::erase(ids, itemId) == 0) return;
  if (ids.empty())
    _preferences->remove(_key);
  else
    _preferences->setStringList(_key, ids);
}

}  // namespace tovra
