#include "app/providers/auth_view_model.h"

#include <exception>

#include "app/core/async/main_loop.h"
#include "app/core/async/spawn.h"
#include "app/core/log/app_logger.h"
#include "app/store/app_repository.h"

namespace tovra {

namespace {
constexpr const char* kClearFailed = "Error clearing queue onSignUpComplete";

// Holds the operation (and whatever its closure captured) until it has finished.
Task<void> runToTheEnd(std::function<Task<void>()> operation) { co_await operation(); }
}  // namespace

void AuthViewModel::shown() const {
  _deps.analytics.trackScreen(kScreenName);
  _deps.analytics.startFunnel(kFunnel);
}

Task<std::optional<std::string>> AuthViewModel::signInWithGoogle(Dependencies deps) {
  deps.analytics.trackFunnelStep(kFunnel, kGoogleStep);
  try {
    if (!deps.signInWithGoogle) throw std::logic_error("Google sign-in is not available");
    co_await deps.signInWithGoogle();
  } catch (const std::exception& e) {
    co_return std::string(e.what());
  }
  co_return std::nullopt;
}

void AuthViewModel::signUpCompleted() const {
  if (_deps.stopTracking) spawn(runToTheEnd(_deps.stopTracking), kTag);
  std::shared_ptr<AppRepository> repository;
  try {
    repository = _deps.readRepository ? _deps.readRepository() : nullptr;
    if (!repository) throw std::logic_error("AppRepository must be configured first.");
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, kClearFailed, e.what());
    return;
  }
  Dependencies deps = _deps;
  postToMain([deps = std::move(deps), repository = std::move(repository)]() mutable {
    spawn(clearAfterSignUp(std::move(deps), std::move(repository)), kTag);
  });
}

Task<void> AuthViewModel::clearAfterSignUp(Dependencies deps, std::shared_ptr<AppRepository> repository) {
  try {
    co_await repository->clearOfflineQueue();
    if (deps.configureRepository) co_await deps.configureRepository();
    if (deps.invalidateRepository) deps.invalidateRepository();
    if (deps.triggerRefresh) deps.triggerRefresh();
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, kClearFailed, e.what());
  }
}

}  // namespace tovra
