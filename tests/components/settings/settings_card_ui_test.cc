// The settings pages' building blocks: a card's look follows the platform style ("system" draws as
// linux), and section headers are upper case in every language.
#include "app/components/settings/settings_card.h"

#include <gtest/gtest.h>

#include <gtkmm/label.h>

#include "app/components/gtkmm_init.h"

namespace tovra {
namespace {

TEST(SettingsCard, TheSystemLookDrawsAsLinux) {
  initGtkmm();
  struct Case { DesktopThemePlatform platform; bool dark; const char* look; };
  const Case cases[] = {
      {DesktopThemePlatform::system, false, "linux"},
      {DesktopThemePlatform::linux, true, "linux"},
      {DesktopThemePlatform::macos, false, "macos"},
      {DesktopThemePlatform::windows, true, "windows"},
  };
  for (const Case& c : cases) {
    Gtk::Label child("x");
    SettingsCard card(c.dark, c.platform, child);
    auto style = card.get_style_context();
    EXPECT_TRUE(style->has_class(c.look)) << c.look;
    for (const char* other : {"linux", "macos", "windows"})
      if (std::string(other) != c.look) EXPECT_FALSE(style->has_class(other)) << c.look << " " << other;
    EXPECT_EQ(style->has_class("dark"), c.dark) << c.look;
  }
}

TEST(SettingsSectionHeader, ShowsItsTitleInUpperCaseWhateverTheLanguage) {
  initGtkmm();
  struct Case { const char* title; const char* shown; };
  const Case cases[] = {
      {"Theme & Appearance", "THEME & APPEARANCE"},
      {"Thème et apparence", "THÈME ET APPARENCE"},
      {"Straße & Start", "STRASSE & START"},
      {"Запуск", "ЗАПУСК"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(SettingsSectionHeader(c.title, false).get_text()), c.shown);
}

}  // namespace
}  // namespace tovra
