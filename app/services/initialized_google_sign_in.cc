#include "app/services/initialized_google_sign_in.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "app/core/log/app_logger.h"
#include "app/platform/desktop/open_url.h"
#include "app/services/sign_in_with_oauth_loopback.h"
#include "app/services/supabase_service.h"

namespace tovra {
namespace {

Task<void> nativeGoogleSignIn() {
  std::shared_ptr<PlatformGoogleSignIn> signIn = co_await initializedGoogleSignIn();
  co_await signIn->authenticate();
}

Task<bool> openSignInPage(std::string url) {
  std::string failure;
  try {
    co_await openUrlWithDesktop(std::move(url));
    co_return true;
  } catch (const std::exception& e) {
    failure = e.what();
  }
  AppLogger::warning(SupabaseService::kTag, "Could not open the browser", failure);
  co_return false;
}

}  // namespace

std::shared_ptr<PlatformGoogleSignIn> PlatformGoogleSignIn::instance() {
  static std::shared_ptr<PlatformGoogleSignIn> signIn = std::make_shared<PlatformGoogleSignIn>();
  return signIn;
}

Task<void> PlatformGoogleSignIn::initialize() {
  throw std::runtime_error("Google Sign-In is not supported on this platform");
  co_return;
}

Task<void> PlatformGoogleSignIn::authenticate() {
  throw std::runtime_error("Google Sign-In is not supported on this platform");
  co_return;
}

Task<std::shared_ptr<PlatformGoogleSignIn>> initializedGoogleSignIn(std::shared_ptr<PlatformGoogleSignIn> signIn) {
  auto& init = signIn->_initialization;
  if (init.started && !init.done) {
    Completer<void> mine;
    init.waiters.push_back(mine);
    co_await mine.future();
  }
  if (!init.started) {
    init.started = true;
    try {
      co_await signIn->initialize();
    } catch (...) {
      init.error = std::current_exception();
    }
    init.done = true;
    for (auto& waiter : std::exchange(init.waiters, {})) waiter.complete();
  }
  if (init.error) std::rethrow_exception(init.error);
  co_return signIn;
}

Task<std::shared_ptr<PlatformGoogleSignIn>> initializedGoogleSignIn() {
  co_return co_await initializedGoogleSignIn(PlatformGoogleSignIn::instance());
}

void installGoogleSignIn() {
  SupabaseService::GoogleSignIn& seams = SupabaseService::googleSignIn();
  seams.nativeSignIn = nativeGoogleSignIn;
  seams.browserSignIn = [](BackendAuth& auth, SupabaseService::UrlOpener openUrl) {
    return signInWithOAuthLoopback(auth, std::move(openUrl));
  };
  seams.openUrl = openSignInPage;
}

}  // namespace tovra
