// RemoteConfigService: remote configuration and update prompts. This platform has neither, so the
// service only goes from "not initialised" to "initialised" once and tells its listeners; the views
// that follow it (the loading screen around every page, the sidebar's update action) wait for that.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "app/core/async/task.h"

namespace tovra {

class PreferencesStore;

class RemoteConfigService {
 public:
  static constexpr const char* kTag = "RemoteConfigService";
  static constexpr const char* kDismissedUpdateVersionKey = "dismissed_update_version";

  using ListenerId = std::uint64_t;

  RemoteConfigService() = default;
  RemoteConfigService(const RemoteConfigService&) = delete;
  RemoteConfigService& operator=(const RemoteConfigService&) = delete;

  bool isInitialized() const { return _initialized; }
  // The store set by initialize, or nullptr before.
  PreferencesStore* preferences() const { return _preferences; }

  // Once: keeps the store, reads the dismissed update version (nothing uses it here), becomes
  // initialised and tells the listeners. Later calls do nothing.
  Task<void> initialize(PreferencesStore& preferences);
  // Fetches nothing on this platform; tells the listeners.
  Task<void> refresh();

  ListenerId addListener(std::function<void()> listener);
  void removeListener(ListenerId id);

 private:
  void _notifyListeners();

  bool _initialized = false;
  PreferencesStore* _preferences = nullptr;
  std::map<ListenerId, std::function<void()>> _listeners;
  ListenerId _nextId = 1;
};

}  // namespace tovra
