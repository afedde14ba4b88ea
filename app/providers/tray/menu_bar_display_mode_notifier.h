// What the tray shows beside its icon, chosen by the user and kept under "menu_bar_display_mode" by
// the mode's name. An absent or unknown name reads as currentTask.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "app/core/async/task.h"
#include "app/platform/state/notifier.h"
#include "app/platform/state/notifier_provider.h"

namespace tovra {

class PreferencesStore;

enum class MenuBarDisplayMode { currentTask, dailyHours, focusPercent, nextTask };

inline constexpr std::array<MenuBarDisplayMode, 4> kMenuBarDisplayModes = {
    MenuBarDisplayMode::currentTask, MenuBarDisplayMode::dailyHours, MenuBarDisplayMode::focusPercent,
    MenuBarDisplayMode::nextTask};

std::string_view menuBarDisplayModeName(MenuBarDisplayMode mode);
std::optional<MenuBarDisplayMode> menuBarDisplayModeNamed(std::string_view name);

class MenuBarDisplayModeNotifier final : public Notifier<MenuBarDisplayMode> {
 public:
  static constexpr const char* kKey = "menu_bar_display_mode";

  explicit MenuBarDisplayModeNotifier(PreferencesStore& preferences);

  // Nothing when `mode` is the state; else the state, then the stored name.
  Task<void> setMode(MenuBarDisplayMode mode);

 private:
  PreferencesStore& _preferences;
};

// Kept for the container's life.
extern const NotifierProvider<MenuBarDisplayModeNotifier> menuBarDisplayModeProvider;

}  // namespace tovra
