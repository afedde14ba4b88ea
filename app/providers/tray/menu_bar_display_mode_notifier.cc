#include "app/providers/tray/menu_bar_display_mode_notifier.h"

#include <memory>
#include <string>

#include "app/platform/prefs/preferences_store.h"
#include "app/providers/core_providers.h"

namespace tovra {

std::string_view menuBarDisplayModeName(MenuBarDisplayMode mode) {
  switch (mode) {
    case MenuBarDisplayMode::currentTask:
      return "currentTask";
    case MenuBarDisplayMode::dailyHours:
      return "dailyHours";
    case MenuBarDisplayMode::focusPercent:
      return "focusPercent";
    case MenuBarDisplayMode::nextTask:
      return "nextTask";
  }
  return "currentTask";
}

std::optional<MenuBarDisplayMode> menuBarDisplayModeNamed(std::string_view name) {
  for (MenuBarDisplayMode mode : kMenuBarDisplayModes)
    if (menuBarDisplayModeName(mode) == name) return mode;
  return std::nullopt;
}

MenuBarDisplayModeNotifier::MenuBarDisplayModeNotifier(PreferencesStore& preferences)
    : Notifier(menuBarDisplayModeNamed(preferences.getString(kKey).value_or(""))
                   .value_or(MenuBarDisplayMode::currentTask)),
      _preferences(preferences) {}

Task<void> MenuBarDisplayModeNotifier::setMode(MenuBarDisplayMode mode) {
  if (mode == state()) co_return;
  setState(mode);
  _preferences.setString(kKey, std::string(menuBarDisplayModeName(mode)));
}

const NotifierProvider<MenuBarDisplayModeNotifier> menuBarDisplayModeProvider(
    [](Ref& ref) { return std::make_shared<MenuBarDisplayModeNotifier>(*ref.watch(sharedPreferencesProvider)); },
    {.name = "menuBarDisplayModeProvider"});

}  // namespace tovra
