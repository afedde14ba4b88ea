// TourCompletedNotifier: whether the dashboard tour was finished or skipped ("has_completed_tour",
// default false), kept on the device and in the user's backend row.
#pragma once

#include <memory>

#include "app/core/async/task.h"
#include "app/platform/state/notifier.h"
#include "app/platform/state/notifier_provider.h"

namespace tovra {

class PreferencesStore;
class SupabaseService;

class TourCompletedNotifier final : public Notifier<bool>, public std::enable_shared_from_this<TourCompletedNotifier> {
 public:
  static constexpr const char* kKey = "has_completed_tour";

  TourCompletedNotifier(PreferencesStore& preferences, std::shared_ptr<SupabaseService> account);

  // State true, the key stored true, then tutorial_completed = true in the backend row (skipped there
  // while signed out).
  Task<void> completeTour();
  // State false, the key removed, then tutorial_completed = false in the backend row.
  Task<void> resetTour();

 private:
  PreferencesStore& _preferences;
  std::shared_ptr<SupabaseService> _account;
};

extern const NotifierProvider<TourCompletedNotifier> tourCompletedProvider;

}  // namespace tovra
