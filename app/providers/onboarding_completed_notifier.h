// OnboardingCompletedNotifier: whether the first-run flow was finished on this device
// ("has_completed_onboarding", default false). The root view shows the dashboard shell once it is true.
#pragma once

#include <memory>

#include "app/core/async/task.h"
#include "app/platform/state/notifier.h"
#include "app/platform/state/notifier_provider.h"

namespace tovra {

class PreferencesStore;
class SupabaseService;

class OnboardingCompletedNotifier final : public Notifier<bool>,
                                          public std::enable_shared_from_this<OnboardingCompletedNotifier> {
 public:
  static constexpr const char* kKey = "has_completed_onboarding";

  OnboardingCompletedNotifier(PreferencesStore& preferences, std::shared_ptr<SupabaseService> account);

  // State true, the key stored, then onboarding_completed in the user's backend row.
  Task<void> completeOnboarding();

 private:
  PreferencesStore& _preferences;
  std::shared_ptr<SupabaseService> _account;
};

extern const NotifierProvider<OnboardingCompletedNotifier> onboardingCompletedProvider;

}  // namespace tovra
