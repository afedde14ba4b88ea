// The widths of the calendar screen's two side panels, kept across starts
// ("calendar_left_panel_width", default 280, within 220..480; "calendar_right_panel_width", default
// 300, within 240..480). Stored widths outside the bounds are clamped on load, new ones before storing.
#pragma once

#include <optional>

#include "app/core/async/task.h"
#include "app/platform/state/notifier.h"
#include "app/platform/state/notifier_provider.h"

namespace tovra {

class PreferencesStore;

struct CalendarLayoutState {
  double leftWidth = 280;
  double rightWidth = 300;

  CalendarLayoutState copyWith(std::optional<double> left = std::nullopt, std::optional<double> right = std::nullopt) const {
    return {left.value_or(leftWidth), right.value_or(rightWidth)};
  }
  friend bool operator==(const CalendarLayoutState&, const CalendarLayoutState&) = default;
};

class CalendarLayoutNotifier final : public Notifier<CalendarLayoutState> {
 public:
  static constexpr const char* kLeftKey = "calendar_left_panel_width";
  static constexpr const char* kRightKey = "calendar_right_panel_width";
  static constexpr double kLeftMin = 220, kLeftMax = 480, kLeftDefault = 280;
  static constexpr double kRightMin = 240, kRightMax = 480, kRightDefault = 300;

  explicit CalendarLayoutNotifier(PreferencesStore& preferences);

  // Clamped; stored only when the width changes.
  Task<void> setLeftWidth(double width);
  Task<void> setRightWidth(double width);

 private:
  PreferencesStore& _preferences;
};

extern const NotifierProvider<CalendarLayoutNotifier> calendarLayoutProvider;

}  // namespace tovra
