// The filter between the backend's authentication events and the root view: a flaky network must
// never turn a held session into an error screen or a sign-in screen.
#include "app/providers/auth_state_provider.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/platform/backend/backend_errors.h"

namespace tovra {
namespace {

struct RecordingSink {
  std::vector<std::string>* seen;
  void add(const AuthState& state) const {
    seen->push_back(std::string(authChangeEventName(state.event)) + (state.session ? " with session" : " no session"));
  }
  void addError(std::exception_ptr error) const {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      seen->push_back(std::string("error: ") + e.what());
    }
  }
};

std::optional<Session> heldSession() {
  Session session;
  session.accessToken = "a";
  session.refreshToken = "r";
  session.user.id = "user-1";
  return session;
}

const auto offline = [] { return std::make_exception_ptr(AuthRetryableFetchError("network unreachable", 0)); };
const auto refused = [] { return std::make_exception_ptr(AuthError("Invalid Refresh Token", 400)); };

TEST(AuthStateFilter, KeepsTheHeldSessionThroughNetworkFailures) {
  struct Case {
    const char* name;
    std::function<void(AuthStateFilter&, const RecordingSink&)> run;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"an error after an event is dropped",
       [](AuthStateFilter& f, const RecordingSink& sink) {
         f.onState(AuthState{AuthChangeEvent::initialSession, heldSession()}, sink);
         f.onError(refused(), heldSession(), sink);
       },
       {"initialSession with session"}},
      {"a first network failure with a held session becomes the initial session",
       [](AuthStateFilter& f, const RecordingSink& sink) {
         f.onError(offline(), heldSession(), sink);
         f.onError(offline(), heldSession(), sink);  // later ones are dropped
       },
       {"initialSession with session"}},
      {"a first network failure without a session is the provider's error",
       [](AuthStateFilter& f, const RecordingSink& sink) { f.onError(offline(), std::nullopt, sink); },
       {"error: network unreachable"}},
      {"any other first error is passed on, session or not",
       [](AuthStateFilter& f, const RecordingSink& sink) { f.onError(refused(), heldSession(), sink); },
       {"error: Invalid Refresh Token"}},
      {"events after a passed error still arrive",
       [](AuthStateFilter& f, const RecordingSink& sink) {
         f.onError(refused(), std::nullopt, sink);
         f.onState(AuthState{AuthChangeEvent::signedIn, heldSession()}, sink);
       },
       {"error: Invalid Refresh Token", "signedIn with session"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> seen;
    AuthStateFilter filter;
    c.run(filter, RecordingSink{&seen});
    EXPECT_EQ(seen, c.want) << c.name;
  }
}

}  // namespace
}  // namespace tovra
