#include "app/providers/theme_state_notifier.h"

#include <exception>
#include <memory>
#include <string>

#include "app/core/log/app_logger.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/platform/state/provider_error.h"

namespace tovra {

namespace {
constexpr const char* kTag = "ThemeStateNotifier";
constexpr const char* kPlatformKey = "desktop_theme_platform";
constexpr const char* kModeKey = "desktop_theme_mode";
}  // namespace

ThemeStateNotifier::ThemeStateNotifier(PreferencesSource preferences)
    : Notifier(DesktopThemeState{}), _preferences(std::move(preferences)) {
  _loadSettings();
}

void ThemeStateNotifier::_loadSettings() {
  try {
    PreferencesStore& store = _preferences();
    const auto platform = store.getString(kPlatformKey).value_or("system");
    const auto mode = store.getString(kModeKey).value_or("system");
    setState(DesktopThemeState{desktopThemePlatformFromName(platform), themeModeFromName(mode)});
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Error loading theme settings", e.what());
  }
}

Task<void> ThemeStateNotifier::setThemeMode(ThemeMode mode) {
  setState(state().copyWith(mode));
  try {
    _preferences().setString(kModeKey, std::string(themeModeName(mode)));
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Error saving theme mode setting", e.what());
  }
  co_return;
}

Task<void> ThemeStateNotifier::setPlatform(DesktopThemePlatform platform) {
  setState(state().copyWith(std::nullopt, platform));
  try {
    _preferences().setString(kPlatformKey, std::string(desktopThemePlatformName(platform)));
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Error saving platform theme setting", e.what());
  }
  co_return;
}

const Provider<PreferencesStore*> themePreferencesProvider = Provider<PreferencesStore*>::requireOverride(
    "themePreferencesProvider must be overridden in main", {.name = "themePreferencesProvider"});

const NotifierProvider<ThemeStateNotifier> themeStateProvider(
    [](Ref& ref) {
      // The notifier keeps the Ref to reach the store at each write; a dead Ref throws, which is logged.
      return std::make_shared<ThemeStateNotifier>([ref]() -> PreferencesStore& {
        PreferencesStore* store = ref.read(themePreferencesProvider);
        if (!store) throw std::runtime_error("no preferences store");
        return *store;
      });
    },
    {.name = "themeStateProvider"});

}  // namespace tovra
