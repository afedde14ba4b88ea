#include "app/services/auth/login_callback_handler.h"

#include <exception>
#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/error_text.h"
#include "app/platform/backend/backend_auth.h"
#include "app/platform/backend/backend_errors.h"
#include "app/platform/backend/login_callback.h"
#include "app/services/auth/email_link_mark.h"

namespace tovra {

namespace {

Task<void> signIn(BackendAuth* auth, EmailLinkMark* mark, LoginCallback callback) {
  if (callback.code) {
    co_await auth->exchangeCodeForSession(*callback.code);
    co_return;
  }
  auto expected = [mark](const BackendUser& user) { return mark->expects(user.email, DateTime::now()); };
  co_await auth->setSessionFromTokens(*callback.accessToken, *callback.refreshToken, callback.expiresIn,
                                      callback.expiresAt, expected);
  mark->clear();  // its link has done its work
}

}  // namespace

LoginCallbackHandler::LoginCallbackHandler(BackendAuth& auth, std::string scheme, EmailLinkMark* mark,
                                           std::function<void()> onIgnoredWhileSignedIn)
    : _auth(&auth), _scheme(std::move(scheme)), _mark(mark), _onIgnoredWhileSignedIn(std::move(onIgnoredWhileSignedIn)) {}

void LoginCallbackHandler::_ignoredWhileSignedIn(const std::string& address) {
  AppLogger::warning(kTag, "Ignored a sign-in link while signed in: " + addressForLog(address));
  if (_onIgnoredWhileSignedIn) _onIgnoredWhileSignedIn();
}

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
  co_await _auth->initialize();  // a stored session counts as signed in
  if (_auth->currentSession()) {
    _ignoredWhileSignedIn(address);
    co_return;
  }
  if (!callback->code && !(_mark && _mark->pending(DateTime::now()))) {
    AppLogger::warning(kTag, "Ignored a sign-in link: this app sent no sign-in e-mail in the last 24 hours: " +
                                 addressForLog(address));
    co_return;
  }
  AppLogger::info(kTag, "Signing in from " + addressForLog(address));
  std::exception_ptr failure = co_await captureFailure(signIn(_auth, _mark, std::move(*callback)));
  if (!failure) co_return;
  if (!failureIs<AuthTokensRefusedError>(failure)) {
    AppLogger::warning(kTag, "Sign-in from the link failed", errorText(failure));
  } else if (_auth->currentSession()) {
    _ignoredWhileSignedIn(address);
  } else {
    AppLogger::warning(kTag, "Ignored a sign-in link for an account this app sent no sign-in e-mail to: " +
                                 addressForLog(address));
  }
}

}  // namespace tovra
