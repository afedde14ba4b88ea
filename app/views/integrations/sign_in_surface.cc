#include "app/views/integrations/sign_in_surface.h"

#include <stdexcept>

#include "app/core/async/capture_failure.h"
#include "app/core/http/https_url.h"
#include "app/core/log/error_text.h"
#include "app/core/async/spawn.h"
#include "app/core/log/app_logger.h"
#include "app/i18n/locale_settings.h"
#include "app/services/integrations/sign_in_not_configured_error.h"

namespace tovra {

void finishSignIn(const SignInSurface& surface, bool connected, const std::exception_ptr& cause) {
  if (!surface.shown()) return;
  surface.setBusy(false);
  if (!connected) surface.showFailure(cause);
}

std::string signInFailureText(const std::exception_ptr& cause, const std::string& fallback) {
  const std::optional<SignInNotConfiguredError> notConfigured = failureAs<SignInNotConfiguredError>(cause);
  return notConfigured ? t().integrations.sign_in_not_configured({.service = notConfigured->service()}) : fallback;
}

void startSignInTask(const std::function<Task<void>()>& make, const std::function<void()>& failed) {
  std::exception_ptr failure;
  try {
    spawn(make(), kSignInTag);
    return;
  } catch (...) {
    failure = std::current_exception();
  }
  logSignInFailure("Could not start", failure);
  if (failed) failed();
}

Task<void> openSignInPage(std::function<Task<void>(std::string)> openUrl, std::string address) {
  if (!isHttpsUrl(address)) throw std::runtime_error("A sign-in page that is not https is not opened");
  co_await openUrl(std::move(address));
}

void logSignInFailure(std::string_view message, const std::exception_ptr& failure, std::string_view address) {
  if (!failure) return;
  std::string text = errorText(failure);
  if (!address.empty())
    for (auto at = text.find(address); at != std::string::npos; at = text.find(address, at))
      text.replace(at, address.size(), "<sign-in address>");
  AppLogger::warning(kSignInTag, message, text);
}

}  // namespace tovra
