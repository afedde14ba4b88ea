// The user's choice of desktop look and brightness, as kept in the preferences store.
//
// Names are the stored texts ("system", "macos", "windows", "linux"; "system", "light", "dark");
// an unknown stored name reads as `system`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovra {

// `system` is drawn as `linux` everywhere.
enum class DesktopThemePlatform { system, macos, windows, linux };

// The toolkit's brightness mode: `system` follows the desktop's light or dark setting.
enum class ThemeMode { system, light, dark };

std::string_view desktopThemePlatformName(DesktopThemePlatform platform);
std::string_view themeModeName(ThemeMode mode);
// The value whose name equals `name` exactly, else `system`.
DesktopThemePlatform desktopThemePlatformFromName(std::string_view name);
ThemeMode themeModeFromName(std::string_view name);

// The look that is actually drawn: `system` becomes `linux`.
DesktopThemePlatform effectiveDesktopThemePlatform(DesktopThemePlatform platform);

struct DesktopThemeState {
  DesktopThemePlatform platform = DesktopThemePlatform::system;
  ThemeMode mode = ThemeMode::system;

  DesktopThemeState copyWith(std::optional<ThemeMode> newMode = std::nullopt,
                             std::optional<DesktopThemePlatform> newPlatform = std::nullopt) const {
    return {newPlatform.value_or(platform), newMode.value_or(mode)};
  }
  friend bool operator==(const DesktopThemeState&, const DesktopThemeState&) = default;
};

}  // namespace tovra
