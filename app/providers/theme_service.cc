#include "app/providers/theme_service.h"

#include <cctype>
#include <cmath>
#include <string>

namespace tovra {

namespace {

constexpr Argb kWhite = 0xFFFFFFFF;
constexpr Argb kBlack = 0xFF000000;

Argb withAlpha(Argb colour, double alpha) {
  const auto a = static_cast<Argb>(std::lround(alpha * 255.0));
  return (a << 24) | (colour & 0x00FFFFFF);
}

// What every look shares: the scheme's text colours for the brightness, and the outline colour.
DesktopTheme baseTheme(DesktopThemePlatform look, Brightness brightness, Argb seed, double dividerAlpha) {
  DesktopTheme theme;
  theme.look = look;
  theme.brightness = brightness;
  theme.seed = seed;
  theme.primary = seed;
  const bool dark = brightness == Brightness::dark;
  theme.onSurface = dark ? 0xFFE6E1E5 : 0xFF1C1B1F;
  theme.onSurfaceMuted = dark ? withAlpha(kWhite, 0.60) : withAlpha(kBlack, 0.54);
  theme.divider = withAlpha(dark ? kWhite : kBlack, dividerAlpha);
  return theme;
}

}  // namespace

DesktopTheme ThemeService::buildLightTheme(DesktopThemePlatform platform) { return buildTheme(platform, Brightness::light); }

DesktopTheme ThemeService::buildDarkTheme(DesktopThemePlatform platform) { return buildTheme(platform, Brightness::dark); }

DesktopTheme ThemeService::buildTheme(DesktopThemePlatform platform, Brightness brightness) {
  switch (effectiveDesktopThemePlatform(platform)) {
    case DesktopThemePlatform::macos:
      return _buildMacTheme(brightness);
    case DesktopThemePlatform::windows:
      return _buildWindowsTheme(brightness);
    default:
      return _buildLinuxTheme(brightness);
  }
}

DesktopTheme ThemeService::_buildLinuxTheme(Brightness brightness) {
  const bool dark = brightness == Brightness::dark;
  DesktopTheme t = baseTheme(DesktopThemePlatform::linux, brightness, 0xFFE95420, 0.07);
  t.error = 0xFFDF382C;
  t.fontFamily = "Ubuntu";
  t.windowBackground = dark ? 0xFF2D2D2D : 0xFFF6F6F6;
  t.surface = dark ? 0xFF353535 : kWhite;
  t.titleBar = {15, FontWeight::bold, false};
  t.card = {8, 1, 0};
  t.dialog = {6, 1, 6};
  t.filledButton = {FontWeight::bold, 6, 0};
  t.outlinedButton = {t.primary, t.primary, FontWeight::bold, 6};
  t.textField = {withAlpha(dark ? kWhite : kBlack, 0.01), 6, 1, 1.5, 12, 12};
  return t;
}

DesktopTheme ThemeService::_buildWindowsTheme(Brightness brightness) {
  const bool dark = brightness == Brightness::dark;
  DesktopTheme t = baseTheme(DesktopThemePlatform::windows, brightness, 0xFF0078D4, 0.06);
  t.error = 0xFFE81123;
  t.fontFamily = "Segoe UI";
  t.windowBackground = dark ? 0xFF202020 : 0xFFF3F3F3;
  t.surface = dark ? 0xFF2D2D2D : kWhite;
  t.titleBar = {14, FontWeight::regular, false};
  t.card = {8, 0.5, 1};
  t.dialog = {8, 1, 8};
  t.filledButton = {FontWeight::regular, 4, 0};
  t.outlinedButton = {dark ? kWhite : 0xFF1A1A1A, t.divider, FontWeight::regular, 4};
  t.textField = {dark ? withAlpha(kWhite, 0.02) : kWhite, 4, 1, 2, 12, 10};
  return t;
}

DesktopTheme ThemeService::_buildMacTheme(Brightness brightness) {
  const bool dark = brightness == Brightness::dark;
  DesktopTheme t = baseTheme(DesktopThemePlatform::macos, brightness, 0xFF007AFF, 0.08);
  t.error = 0xFFFF453A;
  t.fontFamily.reset();
  t.windowBackground = dark ? 0xFF1E1E1E : 0xFFF5F5F7;
  t.surface = dark ? 0xFF262626 : kWhite;
  t.titleBar = {15, FontWeight::semiBold, true};
  t.card = {10, 0.8, 0};
  t.dialog = {12, 0.8, 10};
  t.filledButton = {FontWeight::medium, 6, 0.5};
  t.outlinedButton = {t.primary, t.divider, FontWeight::medium, 6};
  t.textField = {dark ? withAlpha(kWhite, 0.03) : withAlpha(kBlack, 0.02), 6, 1, 1.5, 12, 12};
  return t;
}

Brightness resolveBrightness(ThemeMode mode, bool desktopPrefersDark) {
  switch (mode) {
    case ThemeMode::light:
      return Brightness::light;
    case ThemeMode::dark:
      return Brightness::dark;
    default:
      return desktopPrefersDark ? Brightness::dark : Brightness::light;
  }
}

}  // namespace tovra

namespace tovra {
bool desktopThemeNameIsDark(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view suffix : {"-dark", ":dark", "_dark"})
    if (lower.size() >= suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0)
      return true;
  return false;
}
}  // namespace tovra
