// The app's last work before the program quits (its window closed, "quitApp", a termination signal),
// on the UI thread, one step after another:
//
//   stopTracking       the running session is ended and stored, its day's blocks rebuilt
//   flushUploadQueue   the upload queue sends what it can, for at most five seconds
//   flushAnalytics     the analytics events still waiting leave, for at most two seconds
//   disposeContainer   every provider's disposal callbacks, watchers first, otherwise newest first
//   flushPreferences   what was set in the preferences reaches the disk, waited on for at most a second
//                      (the program may exit without destroying the store)
//
// A step that fails is logged and the next one runs all the same: a stored session must not wait on an
// upload, nor the providers' clean-up on either.
#pragma once

#include <chrono>

#include "app/core/async/task.h"

namespace tovra {

class ProviderContainer;

class AppShutdown {
 public:
  static constexpr const char* kTag = "Shutdown";
  static constexpr std::chrono::seconds kFlushLimit{5};
  static constexpr std::chrono::seconds kAnalyticsFlushLimit{2};
  static constexpr std::chrono::seconds kPreferencesFlushLimit{1};
  // The longest a quit takes, all steps and the process's exit: the runner quits without the app after it.
  static constexpr std::chrono::seconds kLimit{15};

  // Runs the steps over `container`, which stays usable as an object (views may still hold it) but has
  // no providers afterwards. Never throws.
  static Task<void> run(ProviderContainer& container);
};

}  // namespace tovra
