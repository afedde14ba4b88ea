#include "app/providers/tour_completed_notifier.h"

#include <utility>

#include "app/platform/prefs/preferences_store.h"
#include "app/providers/core_providers.h"
#include "app/services/settings/user_preferences_service.h"

namespace tovra {

TourCompletedNotifier::TourCompletedNotifier(PreferencesStore& preferences, std::shared_ptr<SupabaseService> account)
    : Notifier(preferences.getBool(kKey).value_or(false)), _preferences(preferences), _account(std::move(account)) {}

Task<void> TourCompletedNotifier::completeTour() {
  auto self = shared_from_this();
  setState(true);
  _preferences.setBool(kKey, true);
  co_await UserPreferencesService::syncTutorialCompleted(true, *_account);
}

Task<void> TourCompletedNotifier::resetTour() {
  auto self = shared_from_this();
  setState(false);
  _preferences.remove(kKey);
  co_await UserPreferencesService::syncTutorialCompleted(false, *_account);
}

const NotifierProvider<TourCompletedNotifier> tourCompletedProvider(
    [](Ref& ref) {
      return std::make_shared<TourCompletedNotifier>(*ref.watch(sharedPreferencesProvider),
                                                     ref.watch(supabaseServiceProvider));
    },
    {.name = "tourCompletedProvider"});

}  // namespace tovra
