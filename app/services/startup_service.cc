#include "app/services/startup_service.h"

#include <utility>

namespace tovra {
namespace {

Task<PackageInfo> currentPackageInfo() { co_return PackageInfo::current(); }

}  // namespace

StartupService::StartupService(std::shared_ptr<LaunchAtLogin> facility, PackageInfoSource packageInfo)
    : _facility(facility ? std::move(facility) : std::make_shared<XdgAutostart>()),
      _packageInfo(packageInfo ? std::move(packageInfo) : PackageInfoSource(currentPackageInfo)) {}

Task<void> StartupService::_ensureSetUp(std::shared_ptr<SetUp> state, std::shared_ptr<LaunchAtLogin> facility,
                                        PackageInfoSource packageInfo) {
  if (state->started && !state->done) {
    Completer<void> mine;
    state->waiters.push_back(mine);
    co_await mine.future();
  }
  if (!state->started) {
    state->started = true;
    try {
      PackageInfo info = co_await packageInfo();
      facility->setup(std::move(info.appName), std::move(info.executablePath));
    } catch (...) {
      state->error = std::current_exception();
    }
    state->done = true;
    for (auto& waiter : std::exchange(state->waiters, {})) waiter.complete();
  }
  if (state->error) std::rethrow_exception(state->error);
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
