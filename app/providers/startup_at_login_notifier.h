// StartupAtLoginNotifier: whether the desktop starts the app at login ("start_at_login_enabled",
// default false). Right after it is made it asks the system and takes the system's answer when the two
// differ, so a change made outside the app shows up.
#pragma once

#include <memory>

#include "app/core/async/task.h"
#include "app/platform/state/notifier.h"
#include "app/platform/state/notifier_provider.h"

namespace tovra {

class PreferencesStore;
class StartupService;

class StartupAtLoginNotifier final : public Notifier<bool>, public std::enable_shared_from_this<StartupAtLoginNotifier> {
 public:
  static constexpr const char* kTag = "StartupAtLoginNotifier";
  static constexpr const char* kKey = "start_at_login_enabled";

  StartupAtLoginNotifier(PreferencesStore& preferences, std::shared_ptr<StartupService> service);

  // The system call first: when it fails, the error reaches the caller and nothing changes. Then the
  // state, then the key.
  Task<void> setEnabled(bool enabled);
  // Takes the system's answer when it differs from the state (and stores it). Failures are logged.
  Task<void> restore();

 private:
  PreferencesStore& _preferences;
  std::shared_ptr<StartupService> _service;
};

extern const NotifierProvider<StartupAtLoginNotifier> startupAtLoginProvider;

}  // namespace tovra
