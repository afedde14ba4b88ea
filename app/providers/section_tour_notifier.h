// SectionTourNotifier: whether one screen's tour was finished or skipped, kept on the device only under
// its own key (default false). A reset removes the key, so the next start reads false again.
#pragma once

#include <string>

#include "app/core/async/task.h"
#include "app/platform/state/notifier.h"
#include "app/platform/state/notifier_provider.h"

namespace tovra {

class PreferencesStore;

class SectionTourNotifier final : public Notifier<bool> {
 public:
  SectionTourNotifier(PreferencesStore& preferences, std::string key);

  Task<void> completeTour();
  Task<void> resetTour();
  const std::string& key() const { return _key; }

 private:
  PreferencesStore& _preferences;
  std::string _key;
};

// "has_completed_tour_preferences" (the settings screen), "…_integrations", "…_calendar",
// "…_categories", "…_reports".
extern const NotifierProvider<SectionTourNotifier> preferencesTourCompletedProvider;
extern const NotifierProvider<SectionTourNotifier> integrationsTourCompletedProvider;
extern const NotifierProvider<SectionTourNotifier> calendarTourCompletedProvider;
extern const NotifierProvider<SectionTourNotifier> categoriesTourCompletedProvider;
extern const NotifierProvider<SectionTourNotifier> reportsTourCompletedProvider;

}  // namespace tovra
