#include "app/providers/onboarding_completed_notifier.h"

#include <utility>

#include "app/platform/prefs/preferences_store.h"
#include "app/providers/core_providers.h"
#include "app/services/settings/user_preferences_service.h"

namespace tovra {

OnboardingCompletedNotifier::OnboardingCompletedNotifier(PreferencesStore& preferences,
                                                         std::shared_ptr<SupabaseService> account)
    : Notifier(preferences.getBool(kKey).value_or(false)), _preferences(preferences), _account(std::move(account)) {}

Task<void> OnboardingCompletedNotifier::completeOnboarding() {
  auto self = shared_from_this();
  setState(true);
  _preferences.setBool(kKey, true);
  co_await UserPreferencesService::syncOnboardingCompleted(*_account);
}

const NotifierProvider<OnboardingCompletedNotifier> onboardingCompletedProvider(
    [](Ref& ref) {
      return std::make_shared<OnboardingCompletedNotifier>(*ref.watch(sharedPreferencesProvider),
                                                           ref.watch(supabaseServiceProvider));
    },
    {.name = "onboardingCompletedProvider"});

}  // namespace tovra
