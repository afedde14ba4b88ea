// ThemeStateNotifier: holds the user's desktop look and brightness and keeps them in the preferences
// store ("desktop_theme_platform", "desktop_theme_mode"), so the choice returns at the next start.
//
// The state starts as (system, system) and becomes the stored choice while the notifier is built: the
// store answers from memory, so nothing is shown in the wrong look first. The setters replace the state
// at once and then write the key; a failure to reach the store is logged and the state stays.
#pragma once

#include <functional>

#include "app/core/async/task.h"
#include "app/platform/state/notifier.h"
#include "app/platform/state/notifier_provider.h"
#include "app/platform/state/provider.h"
#include "app/providers/theme_state.h"

namespace tovra {

class PreferencesStore;

class ThemeStateNotifier final : public Notifier<DesktopThemeState> {
 public:
  // Gives the process's preferences store; may throw when there is none.
  using PreferencesSource = std::function<PreferencesStore&()>;

  explicit ThemeStateNotifier(PreferencesSource preferences);

  Task<void> setThemeMode(ThemeMode mode);
  Task<void> setPlatform(DesktopThemePlatform platform);

 private:
  void _loadSettings();

  PreferencesSource _preferences;
};

// The process's preferences store as the theme notifier reaches it. Start-up overrides it with the store
// it opened (the same one sharedPreferencesProvider holds); without the override the notifier logs its
// load warning and keeps (system, system).
extern const Provider<PreferencesStore*> themePreferencesProvider;

// Kept for the container's life; watches nothing.
extern const NotifierProvider<ThemeStateNotifier> themeStateProvider;

}  // namespace tovra
