// ThemeService: the visual theme of each desktop look (Linux, Windows, macOS) in light and dark.
//
// A DesktopTheme is plain data — colours as 0xAARRGGBB and sizes in pixels or points — that the views
// turn into the toolkit's style sheet (themeCss). Everything not listed keeps the toolkit's default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/providers/theme_state.h"

namespace tovra {

enum class Brightness { light, dark };

// A colour as 0xAARRGGBB.
using Argb = std::uint32_t;

// Font weights as CSS numbers.
enum class FontWeight { regular = 400, medium = 500, semiBold = 600, bold = 700 };

struct TitleBarStyle {
  double fontSizePt = 15;
  FontWeight weight = FontWeight::bold;
  bool centred = false;
  friend bool operator==(const TitleBarStyle&, const TitleBarStyle&) = default;
};

// A box drawn with rounded corners, an outline and a shadow of the given elevation (0: flat).
struct SurfaceShape {
  double radius = 0;
  double outlineWidth = 0;
  double elevation = 0;
  friend bool operator==(const SurfaceShape&, const SurfaceShape&) = default;
};

struct FilledButtonStyle {
  FontWeight weight = FontWeight::bold;
  double radius = 6;
  double elevation = 0;
  friend bool operator==(const FilledButtonStyle&, const FilledButtonStyle&) = default;
};

struct OutlinedButtonStyle {
  Argb text = 0;
  Argb outline = 0;
  FontWeight weight = FontWeight::bold;
  double radius = 6;
  friend bool operator==(const OutlinedButtonStyle&, const OutlinedButtonStyle&) = default;
};

struct TextFieldStyle {
  Argb fill = 0;
  double radius = 6;
  double borderWidth = 1;
  double focusedBorderWidth = 1.5;
  int paddingHorizontal = 12;
  int paddingVertical = 12;
  friend bool operator==(const TextFieldStyle&, const TextFieldStyle&) = default;
};

struct DesktopTheme {
  DesktopThemePlatform look = DesktopThemePlatform::linux;  // never `system`
  Brightness brightness = Brightness::light;

  // The colour scheme: derived from the seed for the brightness, with the look's own primary, surface
  // and error colours.
  Argb seed = 0;
  Argb primary = 0;
  Argb onPrimary = 0xFFFFFFFF;
  Argb error = 0;
  Argb windowBackground = 0;
  Argb surface = 0;  // cards too
  Argb onSurface = 0;
  Argb onSurfaceMuted = 0;
  Argb divider = 0;  // outlines too

  std::optional<std::string> fontFamily;  // none: the toolkit's default
  TitleBarStyle titleBar;
  SurfaceShape card;
  SurfaceShape dialog;
  FilledButtonStyle filledButton;
  OutlinedButtonStyle outlinedButton;
  TextFieldStyle textField;
  double buttonFontSizePt = 13;
  int buttonPaddingHorizontal = 16;
  int buttonPaddingVertical = 12;

  bool isDark() const { return brightness == Brightness::dark; }
  friend bool operator==(const DesktopTheme&, const DesktopTheme&) = default;
};

class ThemeService {
 public:
  // `system` is taken as `linux`.
  static DesktopTheme buildLightTheme(DesktopThemePlatform platform);
  static DesktopTheme buildDarkTheme(DesktopThemePlatform platform);
  static DesktopTheme buildTheme(DesktopThemePlatform platform, Brightness brightness);

 private:
  static DesktopTheme _buildLinuxTheme(Brightness brightness);
  static DesktopTheme _buildWindowsTheme(Brightness brightness);
  static DesktopTheme _buildMacTheme(Brightness brightness);
};

// Which brightness a mode gives: `system` follows the desktop.
Brightness resolveBrightness(ThemeMode mode, bool desktopPrefersDark);

}  // namespace tovra

namespace tovra {
// Whether a desktop theme name is a dark variant ("Adwaita-dark", "Yaru-Dark", "Adwaita:dark").
bool desktopThemeNameIsDark(std::string_view themeName);
}  // namespace tovra
