// SignInSurface: where a browser sign-in started by a tile or an account dialog reports back — whether
// that tile or dialog is still shown, its busy flag, and its failure toast. The flows below app/views/
// take one of these, so their outcomes are tested without a display.
//
// Every attempt ends through finishSignIn: busy is cleared and a failure toasted, but only while the
// surface is still shown (a closed dialog is not touched again). The toast names a cause the user can
// do nothing about (a sign-in this build carries no registration for) instead of the surface's own text.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "app/core/async/task.h"

namespace tovra {

struct SignInSurface {
  std::function<bool()> shown;
  std::function<void(bool busy)> setBusy;
  std::function<void(const std::exception_ptr& cause)> showFailure;  // cause: none when not known
};

void finishSignIn(const SignInSurface& surface, bool connected, const std::exception_ptr& cause = nullptr);

// What a failed sign-in's toast says: the cause when it is one of those, else `fallback`.
std::string signInFailureText(const std::exception_ptr& cause, const std::string& fallback);

// Starts the task `make` builds from a control's handler. Building it may fail already (a provider that
// cannot be read): that is logged and `failed` runs, so no failure escapes into the toolkit's callback.
void startSignInTask(const std::function<Task<void>()>& make, const std::function<void()>& failed = nullptr);

// Logs a failed step of a sign-in. The failure's text is kept, but any sign-in address it quotes is cut
// out (those carry state and client ids in their query); tokens and codes never reach a failure's text.
void logSignInFailure(std::string_view message, const std::exception_ptr& failure, std::string_view address = {});

// Opens a sign-in page in the browser through `openUrl`; an address that is not https is refused with
// a failure and never opened.
Task<void> openSignInPage(std::function<Task<void>(std::string)> openUrl, std::string address);

inline constexpr const char* kSignInTag = "IntegrationsView";

}  // namespace tovra
