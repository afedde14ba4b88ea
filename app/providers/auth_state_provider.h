// authStateProvider: the hosted backend's authentication events (sign-in, sign-out, token refresh, …),
// starting with the current state as the initial session.
//
// Errors are filtered, so that a flaky network never throws the user out:
//   - after the first event, errors are logged and dropped; the last event stays;
//   - before it, a retryable network failure while the client still holds a session becomes an
//     initial-session event carrying that session;
//   - any other error before the first event is the provider's error, and it does not retry.
#pragma once

#include <exception>

#include "app/platform/backend/auth_session.h"
#include "app/platform/state/stream_provider.h"

namespace tovra {

extern const StreamProvider<AuthState> authStateProvider;

// The filter itself, for one subscription: passes events and errors on to `sink` by the rules above.
class AuthStateFilter {
 public:
  static constexpr const char* kTag = "Providers";

  template <typename Sink>
  void onState(const AuthState& state, const Sink& sink) {
    _emitted = true;
    sink.add(state);
  }
  // `heldSession`: the session the client holds at this moment.
  template <typename Sink>
  void onError(std::exception_ptr error, const std::optional<Session>& heldSession, const Sink& sink) {
    if (_emitted) {
      _logIgnored(error);
      return;
    }
    if (heldSession && isRetryableFetchFailure(error)) {
      _emitted = true;
      sink.add(AuthState{AuthChangeEvent::initialSession, heldSession});
      return;
    }
    sink.addError(error);
  }

  static bool isRetryableFetchFailure(const std::exception_ptr& error);

 private:
  static void _logIgnored(const std::exception_ptr& error);
  bool _emitted = false;
};

}  // namespace tovra
