#include "app/services/integrations/deleted_remote_events.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/platform/prefs/preferences_store.h"

namespace tovra {

std::string DeletedRemoteEvents::preferenceKey(const std::string& providerId) {
  return providerId + "_deleted_event_ids";
}

DeletedRemoteEvents::DeletedRemoteEvents(PreferencesStore* preferences, std::string providerId)
    : _preferences(preferences), _key(preferenceKey(providerId)) {}

bool DeletedRemoteEvents::contains(const std::string& eventId) const {
  if (!_preferences) return false;
  const auto ids = _preferences->getStringList(_key).value_or(std::vector<std::string>{});
  return std::find(ids.begin(), ids.end(), eventId) != ids.end();
}

void DeletedRemoteEvents::add(const std::string& eventId) {
  if (!_preferences || contains(eventId)) return;
  auto ids = _preferences->getStringList(_key).value_or(std::vector<std::string>{});
  ids.push_back(eventId);
  _preferences->setStringList(_key, ids);
}

void DeletedRemoteEvents::forget(const std::string& eventId) {
  if (!_preferences) return;
  auto ids = _preferences->getStringList(_key).value_or(std::vector<std::string>{});
  if (std::erase(ids, eventId) == 0) return;
  if (ids.empty())
    _preferences->remove(_key);
  else
    _preferences->setStringList(_key, ids);
}

}  // namespace tovra
