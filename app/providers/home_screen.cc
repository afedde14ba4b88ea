#include "app/providers/home_screen.h"

#include "app/providers/auth_state_provider.h"
#include "app/providers/onboarding_completed_notifier.h"

namespace tovra {

const char* homeScreenKindName(HomeScreenKind kind) {
  switch (kind) {
    case HomeScreenKind::loading:
      return "loading";
    case HomeScreenKind::signIn:
      return "signIn";
    case HomeScreenKind::onboarding:
      return "onboarding";
    case HomeScreenKind::dashboard:
      return "dashboard";
    case HomeScreenKind::initializationError:
      return "initializationError";
  }
  return "?";
}

const Provider<HomeScreen> homeScreenProvider(
    [](Ref& ref) {
      return homeScreenFor(ref.watch(authStateProvider), [&ref] { return ref.watch(onboardingCompletedProvider); });
    },
    {.name = "homeScreenProvider"});

}  // namespace tovra
