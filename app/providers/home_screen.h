// Which screen the root view shows, from the authentication state and the onboarding flag:
// no session → sign-in; a session → the dashboard shell once onboarding is completed, else onboarding;
// while the first state is awaited → a spinner; an authentication error → "Initialization Error".
#pragma once

#include <string>

#include "app/platform/backend/auth_session.h"
#include "app/platform/state/async_value.h"
#include "app/platform/state/provider.h"

namespace tovra {

enum class HomeScreenKind { loading, signIn, onboarding, dashboard, initializationError };

struct HomeScreen {
  HomeScreenKind kind = HomeScreenKind::loading;
  std::string errorText;  // initializationError only

  friend bool operator==(const HomeScreen&, const HomeScreen&) = default;
};

const char* homeScreenKindName(HomeScreenKind kind);

// `onboardingCompleted` is asked only when the state carries a session.
template <typename OnboardingCompleted>
HomeScreen homeScreenFor(const AsyncValue<AuthState>& auth, OnboardingCompleted&& onboardingCompleted) {
  return auth.when(
      [&](const AuthState& state) {
        if (!state.session) return HomeScreen{HomeScreenKind::signIn, {}};
        return HomeScreen{onboardingCompleted() ? HomeScreenKind::dashboard : HomeScreenKind::onboarding, {}};
      },
      [&](const std::exception_ptr&) { return HomeScreen{HomeScreenKind::initializationError, auth.errorMessage()}; },
      [] { return HomeScreen{HomeScreenKind::loading, {}}; });
}

// Watches authStateProvider and, with a session, onboardingCompletedProvider.
extern const Provider<HomeScreen> homeScreenProvider;

}  // namespace tovra
