#include "app/providers/calendar/calendar_layout_notifier.h"

#include <algorithm>
#include <memory>

#include "app/platform/prefs/preferences_store.h"
#include "app/providers/core_providers.h"

namespace tovra {

namespace {
CalendarLayoutState load(const PreferencesStore& preferences) {
  using N = CalendarLayoutNotifier;
  return {std::clamp(preferences.getDouble(N::kLeftKey).value_or(N::kLeftDefault), N::kLeftMin, N::kLeftMax),
          std::clamp(preferences.getDouble(N::kRightKey).value_or(N::kRightDefault), N::kRightMin, N::kRightMax)};
}
}  // namespace

CalendarLayoutNotifier::CalendarLayoutNotifier(PreferencesStore& preferences)
    : Notifier(load(preferences)), _preferences(preferences) {}

Task<void> CalendarLayoutNotifier::setLeftWidth(double width) {
  const double clamped = std::clamp(width, kLeftMin, kLeftMax);
  if (clamped == state().leftWidth) co_return;
  setState(state().copyWith(clamped));
  _preferences.setDouble(kLeftKey, clamped);
}

Task<void> CalendarLayoutNotifier::setRightWidth(double width) {
  const double clamped = std::clamp(width, kRightMin, kRightMax);
  if (clamped == state().rightWidth) co_return;
  setState(state().copyWith(std::nullopt, clamped));
  _preferences.setDouble(kRightKey, clamped);
}

const NotifierProvider<CalendarLayoutNotifier> calendarLayoutProvider(
    [](Ref& ref) { return std::make_shared<CalendarLayoutNotifier>(*ref.watch(sharedPreferencesProvider)); },
    {.name = "calendarLayoutProvider"});

}  // namespace tovra
