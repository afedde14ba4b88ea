#include "app/providers/theme_state.h"

#include <array>
#include <utility>

namespace tovra {

namespace {
constexpr std::array<std::pair<DesktopThemePlatform, std::string_view>, 4> kPlatformNames{{
    {DesktopThemePlatform::system, "system"},
    {DesktopThemePlatform::macos, "macos"},
    {DesktopThemePlatform::windows, "windows"},
    {DesktopThemePlatform::linux, "linux"},
}};
constexpr std::array<std::pair<ThemeMode, std::string_view>, 3> kModeNames{{
    {ThemeMode::system, "system"},
    {ThemeMode::light, "light"},
    {ThemeMode::dark, "dark"},
}};

template <typename E, std::size_t N>
std::string_view nameOf(const std::array<std::pair<E, std::string_view>, N>& table, E value) {
  for (const auto& [v, name] : table)
    if (v == value) return name;
  return table[0].second;
}

template <typename E, std::size_t N>
E valueOf(const std::array<std::pair<E, std::string_view>, N>& table, std::string_view name) {
  for (const auto& [v, n] : table)
    if (n == name) return v;
  return table[0].first;
}
}  // namespace

std::string_view desktopThemePlatformName(DesktopThemePlatform platform) { return nameOf(kPlatformNames, platform); }
std::string_view themeModeName(ThemeMode mode) { return nameOf(kModeNames, mode); }
DesktopThemePlatform desktopThemePlatformFromName(std::string_view name) { return valueOf(kPlatformNames, name); }
ThemeMode themeModeFromName(std::string_view name) { return valueOf(kModeNames, name); }

DesktopThemePlatform effectiveDesktopThemePlatform(DesktopThemePlatform platform) {
  return platform == DesktopThemePlatform::system ? DesktopThemePlatform::linux : platform;
}

}  // namespace tovra
