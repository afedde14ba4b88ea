#include "app/services/auth/initialized_google_sign_in.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/error_text.h"
#include "app/platform/desktop/open_url.h"
#include "app/services/auth/sign_in_with_oauth_loopback.h"
#include "app/services/auth/supabase_service.h"

namespace tovra {
namespace {

Task<void> nativeGoogleSignIn(std::shared_ptr<PlatformGoogleSignIn> platform) {
  std::shared_ptr<PlatformGoogleSignIn> signIn = co_await initializedGoogleSignIn(std::move(platform));
  co_await signIn->authenticate();
}

Task<bool> openSignInPage(std::string url) {
  std::exception_ptr failure = co_await captureFailure(openUrlWithDesktop(std::move(url)));
  if (!failure) co_return true;
  AppLogger::warning(SupabaseService::kTag, "Could not open the browser", errorText(failure));
  co_return false;
}

}  // namespace

Task<void> PlatformGoogleSignIn::initialize() {
  throw std::runtime_error("Google Sign-In is not supported on this platform");
  co_return;
}

Task<void> PlatformGoogleSignIn::authenticate() {
  throw std::runtime_error("Google Sign-In is not supported on this platform");
  co_return;
}

Task<void> PlatformGoogleSignIn::_initializeOnce() {
  _initialization.failure = co_await captureFailure(initialize());
  _initialization.done = true;
}

Task<std::shared_ptr<PlatformGoogleSignIn>> initializedGoogleSignIn(std::shared_ptr<PlatformGoogleSignIn> signIn) {
  PlatformGoogleSignIn::Initialization& init = signIn->_initialization;
  if (!init.done) {
    auto initializeOnce = [signIn] { return signIn->_initializeOnce(); };
    co_await init.flight.run(initializeOnce);
  }
  if (init.failure) std::rethrow_exception(init.failure);
  co_return signIn;
}

void installGoogleSignIn(SupabaseService::GoogleSignIn& seams, std::shared_ptr<PlatformGoogleSignIn> platform) {
  seams.nativeSignIn = [platform = std::move(platform)] { return nativeGoogleSignIn(platform); };
  seams.browserSignIn = [](BackendAuth& auth, SupabaseService::UrlOpener openUrl) {
    return signInWithOAuthLoopback(auth, std::move(openUrl));
  };
  seams.openUrl = openSignInPage;
}

}  // namespace tovra
