// The remote items this app created by pushing a task, per service. Kept on this device only (in the
// preferences, never uploaded), so that deleting a task removes only what the app itself put there:
// an item the user made and the app merely imported or adopted is never deleted on their behalf.
#pragma once

#include <string>

namespace tovra {

class PreferencesStore;

class CreatedRemoteItems {
 public:
  // "task_sync_created_items_" + provider id: a list of item ids.
  static std::string preferenceKey(const std::string& providerId);

  // Without a preferences store nothing is recorded, so nothing is ever deleted remotely.
  CreatedRemoteItems(PreferencesStore* preferences, std::string providerId);

  bool contains(const std::string& itemId) const;
  void add(const std::string& itemId);
  void forget(const std::string& itemId);

 private:
  PreferencesStore* _preferences;
  std::string _key;
};

}  // namespace tovra
