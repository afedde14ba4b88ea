// The remote events whose tasks were deleted here while the event stayed (the user's own event, or a
// delete that failed). Kept on this device until a listing reports the event gone, so a pull never
// turns such an event back into a task.
#pragma once

#include <string>

namespace tovra {

class PreferencesStore;

class DeletedRemoteEvents {
 public:
  // "<provider id>_deleted_event_ids": a list of event ids.
  static std::string preferenceKey(const std::string& providerId);

  // Without a preferences store nothing is remembered.
  DeletedRemoteEvents(PreferencesStore* preferences, std::string providerId);

  bool contains(const std::string& eventId) const;
  void add(const std::string& eventId);
  void forget(const std::string& eventId);

 private:
  PreferencesStore* _preferences;
  std::string _key;
};

}  // namespace tovra
