// StartupService: launch at login, for the settings page and start-up analytics.
//
// Each instance first hands the app's name and executable path to the launch-at-login facility, once;
// every call waits for that set-up (calls made meanwhile share it).
#pragma once

#include <functional>
#include <memory>
#include <exception>
#include <stdexcept>

#include "app/core/async/single_flight.h"
#include "app/core/async/task.h"
#include "app/platform/desktop/launch_at_login.h"
#include "app/platform/desktop/package_info.h"

namespace tovra {

// The desktop cannot start apps at login.
class StartupUnsupportedException : public std::runtime_error {
 public:
  StartupUnsupportedException() : std::runtime_error("StartupUnsupportedException: OS version unsupported") {}
};

class StartupService {
 public:
  using PackageInfoSource = std::function<Task<PackageInfo>()>;

  // Defaults: the XDG autostart entry and PackageInfo::current().
  explicit StartupService(std::shared_ptr<LaunchAtLogin> facility = nullptr, PackageInfoSource packageInfo = nullptr);

  Task<bool> isEnabled();
  // Throws StartupUnsupportedException when the facility reports "UNSUPPORTED_OS"; other failures as
  // they come.
  Task<void> setEnabled(bool enabled);

 private:
  // The one set-up of this instance; its outcome, failure included, stays for every later call.
  struct SetUp {
    SingleFlight<> flight;
    bool done = false;
    std::exception_ptr failure;
  };
  static Task<void> _ensureSetUp(std::shared_ptr<SetUp> state, std::shared_ptr<LaunchAtLogin> facility,
                                 PackageInfoSource packageInfo);
  static Task<void> _setUpOnce(std::shared_ptr<SetUp> state, std::shared_ptr<LaunchAtLogin> facility,
                               PackageInfoSource packageInfo);

  std::shared_ptr<LaunchAtLogin> _facility;
  PackageInfoSource _packageInfo;
  std::shared_ptr<SetUp> _setUp = std::make_shared<SetUp>();
};

}  // namespace tovra
