#include "app/services/shell/remote_config_service.h"

#include <string>
#include <utility>
#include <vector>

#include "app/core/log/app_logger.h"
#include "app/platform/prefs/preferences_store.h"

namespace tovra {

Task<void> RemoteConfigService::initialize(PreferencesStore& preferences) {
  if (_initialized) co_return;
  _preferences = &preferences;
  // Kept for the platforms that prompt for updates; read here so the key stays the same everywhere.
  (void)preferences.getString(kDismissedUpdateVersionKey);
  AppLogger::debug(kTag, "Skipping — unsupported platform.");
  _initialized = true;
  _notifyListeners();
}

Task<void> RemoteConfigService::refresh() {
  _notifyListeners();
  co_return;
}

RemoteConfigService::ListenerId RemoteConfigService::addListener(std::function<void()> listener) {
  const ListenerId id = _nextId++;
  _listeners.emplace(id, std::move(listener));
  return id;
}

void RemoteConfigService::removeListener(ListenerId id) { _listeners.erase(id); }

void RemoteConfigService::_notifyListeners() {
  // A listener may add or remove listeners; call the ones registered now that are still there.
  std::vector<ListenerId> ids;
  for (const auto& entry : _listeners) ids.push_back(entry.first);
  for (ListenerId id : ids) {
    auto found = _listeners.find(id);
    if (found == _listeners.end()) continue;
    auto listener = found->second;
    listener();
  }
}

}  // namespace tovra
