#include "app/providers/theme_service.h"

#include <gtest/gtest.h>

namespace tovra {
namespace {

TEST(ThemeServiceTest, EachLookHasItsColoursFontsAndShapes) {
  struct Case {
    DesktopThemePlatform platform;
    Brightness brightness;
    Argb primary, error, background, surface, divider;
    std::optional<std::string> font;
    double cardRadius, cardOutline, dialogElevation, filledRadius;
  };
  const Case cases[] = {
      {DesktopThemePlatform::linux, Brightness::light, 0xFFE95420, 0xFFDF382C, 0xFFF6F6F6, 0xFFFFFFFF, 0x12000000, "Ubuntu", 8, 1, 6, 6},
      {DesktopThemePlatform::linux, Brightness::dark, 0xFFE95420, 0xFFDF382C, 0xFF2D2D2D, 0xFF353535, 0x12FFFFFF, "Ubuntu", 8, 1, 6, 6},
      {DesktopThemePlatform::windows, Brightness::light, 0xFF0078D4, 0xFFE81123, 0xFFF3F3F3, 0xFFFFFFFF, 0x0F000000, "Segoe UI", 8, 0.5, 8, 4},
      {DesktopThemePlatform::windows, Brightness::dark, 0xFF0078D4, 0xFFE81123, 0xFF202020, 0xFF2D2D2D, 0x0FFFFFFF, "Segoe UI", 8, 0.5, 8, 4},
      {DesktopThemePlatform::macos, Brightness::light, 0xFF007AFF, 0xFFFF453A, 0xFFF5F5F7, 0xFFFFFFFF, 0x14000000, std::nullopt, 10, 0.8, 10, 6},
      {DesktopThemePlatform::macos, Brightness::dark, 0xFF007AFF, 0xFFFF453A, 0xFF1E1E1E, 0xFF262626, 0x14FFFFFF, std::nullopt, 10, 0.8, 10, 6},
  };
  for (const auto& c : cases) {
    const DesktopTheme t = ThemeService::buildTheme(c.platform, c.brightness);
    SCOPED_TRACE(std::string(desktopThemePlatformName(c.platform)) + (c.brightness == Brightness::dark ? " dark" : " light"));
    EXPECT_EQ(t.look, c.platform);
    EXPECT_EQ(t.isDark(), c.brightness == Brightness::dark);
    EXPECT_EQ(t.primary, c.primary);
    EXPECT_EQ(t.seed, c.primary);
    EXPECT_EQ(t.error, c.error);
    EXPECT_EQ(t.windowBackground, c.background);
    EXPECT_EQ(t.surface, c.surface);
    EXPECT_EQ(t.divider, c.divider);
    EXPECT_EQ(t.fontFamily, c.font);
    EXPECT_EQ(t.card.radius, c.cardRadius);
    EXPECT_EQ(t.card.outlineWidth, c.cardOutline);
    EXPECT_EQ(t.dialog.elevation, c.dialogElevation);
    EXPECT_EQ(t.filledButton.radius, c.filledRadius);
    EXPECT_EQ(t.buttonPaddingHorizontal, 16);
    EXPECT_EQ(t.buttonPaddingVertical, 12);
  }
}

TEST(ThemeServiceTest, TheLooksDifferWhereTheirButtonsAndTitleBarsDo) {
  const auto linux = ThemeService::buildLightTheme(DesktopThemePlatform::linux);
  const auto windows = ThemeService::buildDarkTheme(DesktopThemePlatform::windows);
  const auto mac = ThemeService::buildLightTheme(DesktopThemePlatform::macos);
  EXPECT_EQ(linux.outlinedButton.text, linux.primary);
  EXPECT_EQ(linux.outlinedButton.outline, linux.primary);
  EXPECT_EQ(windows.outlinedButton.text, 0xFFFFFFFFu);  // white on dark
  EXPECT_EQ(ThemeService::buildLightTheme(DesktopThemePlatform::windows).outlinedButton.text, 0xFF1A1A1Au);
  EXPECT_EQ(windows.outlinedButton.outline, windows.divider);
  EXPECT_EQ(mac.outlinedButton.text, mac.primary);
  EXPECT_EQ(mac.outlinedButton.outline, mac.divider);
  EXPECT_FALSE(linux.titleBar.centred);
  EXPECT_FALSE(windows.titleBar.centred);
  EXPECT_TRUE(mac.titleBar.centred);
  EXPECT_EQ(windows.textField.paddingVertical, 10);
  EXPECT_EQ(windows.textField.focusedBorderWidth, 2);
  EXPECT_EQ(mac.filledButton.elevation, 0.5);
}

TEST(ThemeServiceTest, SystemIsDrawnAsLinux) {
  EXPECT_EQ(ThemeService::buildLightTheme(DesktopThemePlatform::system), ThemeService::buildLightTheme(DesktopThemePlatform::linux));
  EXPECT_EQ(ThemeService::buildDarkTheme(DesktopThemePlatform::system), ThemeService::buildDarkTheme(DesktopThemePlatform::linux));
}

TEST(ThemeServiceTest, BrightnessModeSystemFollowsTheDesktop) {
  EXPECT_EQ(resolveBrightness(ThemeMode::system, false), Brightness::light);
  EXPECT_EQ(resolveBrightness(ThemeMode::system, true), Brightness::dark);
  EXPECT_EQ(resolveBrightness(ThemeMode::light, true), Brightness::light);
  EXPECT_EQ(resolveBrightness(ThemeMode::dark, false), Brightness::dark);
}

TEST(ThemeServiceTest, RecognisesDarkDesktopThemeNames) {
  for (const char* dark : {"Adwaita-dark", "Yaru-Dark", "Adwaita:dark", "Arc_dark"}) EXPECT_TRUE(desktopThemeNameIsDark(dark)) << dark;
  for (const char* light : {"Adwaita", "Darkness", "", "dark-blue"}) EXPECT_FALSE(desktopThemeNameIsDark(light)) << light;
}

}  // namespace
}  // namespace tovra
