#include "app/services/settings/startup_service.h"

#include <utility>

#include "app/core/async/capture_failure.h"

namespace tovra {
namespace {

Task<PackageInfo> currentPackageInfo() { co_return PackageInfo::current(); }

Task<void> setUp(std::shared_ptr<LaunchAtLogin> facility, StartupService::PackageInfoSource packageInfo) {
  PackageInfo info = co_await packageInfo();
  facility->setup(std::move(info.appName), std::move(info.executablePath));
}

}  // namespace

StartupService::StartupService(std::shared_ptr<LaunchAtLogin> facility, PackageInfoSource packageInfo)
    : _facility(facility ? std::move(facility) : std::make_shared<XdgAutostart>()),
      _packageInfo(packageInfo ? std::move(packageInfo) : PackageInfoSource(currentPackageInfo)) {}

Task<void> StartupService::_ensureSetUp(std::shared_ptr<SetUp> state, std::shared_ptr<LaunchAtLogin> facility,
                                        PackageInfoSource packageInfo) {
  if (!state->done) {
    auto setUpOnce = [state, facility, packageInfo] { return _setUpOnce(state, facility, packageInfo); };
    co_await state->flight.run(setUpOnce);
  }
  if (state->failure) std::rethrow_exception(state->failure);
}

Task<void> StartupService::_setUpOnce(std::shared_ptr<SetUp> state, std::shared_ptr<LaunchAtLogin> facility,
                                      PackageInfoSource packageInfo) {
  state->failure = co_await captureFailure(setUp(std::move(facility), std::move(packageInfo)));
  state->done = true;
}

Task<bool> StartupService::isEnabled() {
  auto facility = _facility;
  co_await _ensureSetUp(_setUp, facility, _packageInfo);
  co_return facility->isEnabled();
}

Task<void> StartupService::setEnabled(bool enabled) {
  auto facility = _facility;
  co_await _ensureSetUp(_setUp, facility, _packageInfo);
  try {
    if (enabled)
      facility->enable();
    else
      facility->disable();
  } catch (const LaunchAtLoginError& e) {
    if (e.code() == "UNSUPPORTED_OS") throw StartupUnsupportedException();
    throw;
  }
}

}  // namespace tovra
