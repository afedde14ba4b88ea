#include "app/services/auth/login_callback_handler.h"

#include <exception>
#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/error_text.h"
#include "app/platform/backend/backend_auth.h"
#include "app/platform/backend/login_callback.h"

namespace tovra {

namespace {

Task<void> signIn(BackendAuth* auth, LoginCallback callback) {
  if (callback.code) {
    co_await auth->exchangeCodeForSession(*callback.code);
  } else {
    co_await auth->setSessionFromTokens(*callback.accessToken, *callback.refreshToken, callback.expiresIn,
                                        callback.expiresAt);
  }
}

}  // namespace

LoginCallbackHandler::LoginCallbackHandler(BackendAuth& auth, std::string scheme)
    : _auth(&auth), _scheme(std::move(scheme)) {}

Task<void> LoginCallbackHandler::handle(std::string address) {
  std::optional<LoginCallback> callback = parseLoginCallback(address, _scheme);
  if (!callback) {
    AppLogger::warning(kTag, "Ignored a link that is not a sign-in callback: " + addressForLog(address));
    co_return;
  }
  if (!callback->code && !callback->accessToken) {
    AppLogger::warning(kTag, "The sign-in link reports a failure", *callback->error);
    co_return;
  }
  AppLogger::info(kTag, "Signing in from " + addressForLog(address));
  std::exception_ptr failure = co_await captureFailure(signIn(_auth, std::move(*callback)));
  if (failure) AppLogger::warning(kTag, "Sign-in from the link failed", errorText(failure));
}

}  // namespace tovra
