// The browser sign-in to the hosted backend: the user signs in with Google in their browser, which is
// sent back to a one-shot listener on 127.0.0.1 with a code that the backend exchanges for a session.
//
// The listener lives only for one sign-in. Its redirect address carries a random `state` that the
// callback must bring back: a callback without it (another page on this machine poking the port) is
// refused and the wait goes on. Other paths get 404 and a closed connection, and requests are small.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "app/core/async/scheduler.h"
#include "app/core/async/task.h"
#include "app/platform/backend/backend_auth.h"

namespace tovra {

inline constexpr const char* kLoginCallbackPath = "/login-callback";
inline constexpr Duration kOAuthLoopbackTimeout = std::chrono::seconds(300);

// Opens the sign-in address in the user's browser; false when it could not.
using SignInUrlOpener = std::function<Task<bool>(std::string url)>;

// Listens on 127.0.0.1 (a free port), asks `auth` for the Google authorization address redirecting to
// "http://127.0.0.1:<port>/login-callback?state=<random>", hands it to `openUrl` and waits up to
// `timeout` for the callback. True when its code was exchanged for a session (announced by `auth`).
// False when the browser could not be opened, the callback carried no code (sign-in cancelled) or none
// came in time. Failures of the exchange are thrown on. The listener is closed before it returns.
Task<bool> signInWithOAuthLoopback(BackendAuth& auth, SignInUrlOpener openUrl, Duration timeout);
inline Task<bool> signInWithOAuthLoopback(BackendAuth& auth, SignInUrlOpener openUrl) {
  return signInWithOAuthLoopback(auth, std::move(openUrl), kOAuthLoopbackTimeout);
}

// The page the browser shows after the callback.
std::string loginCallbackPage(bool signedIn);

}  // namespace tovra
