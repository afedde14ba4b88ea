#include "app/providers/section_tour_notifier.h"

#include <memory>
#include <utility>

#include "app/platform/prefs/preferences_store.h"
#include "app/providers/core_providers.h"

namespace tovra {

SectionTourNotifier::SectionTourNotifier(PreferencesStore& preferences, std::string key)
    : Notifier(preferences.getBool(key).value_or(false)), _preferences(preferences), _key(std::move(key)) {}

Task<void> SectionTourNotifier::completeTour() {
  setState(true);
  _preferences.setBool(_key, true);
  co_return;
}

Task<void> SectionTourNotifier::resetTour() {
  setState(false);
  _preferences.remove(_key);
  co_return;
}

namespace {
NotifierProvider<SectionTourNotifier> sectionTourProvider(const char* key, const char* name) {
  return NotifierProvider<SectionTourNotifier>(
      [key](Ref& ref) { return std::make_shared<SectionTourNotifier>(*ref.watch(sharedPreferencesProvider), key); },
      {.name = name});
}
}  // namespace

const NotifierProvider<SectionTourNotifier> preferencesTourCompletedProvider =
    sectionTourProvider("has_completed_tour_preferences", "preferencesTourCompletedProvider");
const NotifierProvider<SectionTourNotifier> integrationsTourCompletedProvider =
    sectionTourProvider("has_completed_tour_integrations", "integrationsTourCompletedProvider");
const NotifierProvider<SectionTourNotifier> calendarTourCompletedProvider =
    sectionTourProvider("has_completed_tour_calendar", "calendarTourCompletedProvider");
const NotifierProvider<SectionTourNotifier> categoriesTourCompletedProvider =
    sectionTourProvider("has_completed_tour_categories", "categoriesTourCompletedProvider");
const NotifierProvider<SectionTourNotifier> reportsTourCompletedProvider =
    sectionTourProvider("has_completed_tour_reports", "reportsTourCompletedProvider");

}  // namespace tovra
