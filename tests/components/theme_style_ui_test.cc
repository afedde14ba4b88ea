#include "app/components/theme_style.h"

#include <gtest/gtest.h>

#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include "app/core/async/run_until_complete.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/providers/theme_css.h"
#include "app/providers/theme_state_notifier.h"
#include "app/components/gtkmm_init.h"
#include "tests/components/widget_finder.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

bool sameColour(const Gdk::RGBA& c, Argb want) {
  auto near = [](double v, unsigned byte) { return std::abs(v - byte / 255.0) < 0.01; };
  return near(c.get_red(), (want >> 16) & 0xFF) && near(c.get_green(), (want >> 8) & 0xFF) && near(c.get_blue(), want & 0xFF);
}

TEST(ThemeStyleTest, EveryLookParsesCleanly) {
  initGtkmm();
  for (auto platform : {DesktopThemePlatform::linux, DesktopThemePlatform::windows, DesktopThemePlatform::macos})
    for (auto brightness : {Brightness::light, Brightness::dark}) {
      auto provider = Gtk::CssProvider::create();
      std::vector<std::string> errors;
      provider->signal_parsing_error().connect(
          [&](const Glib::RefPtr<const Gtk::CssSection>& section, const Glib::Error& error) {
            errors.push_back("line " + std::to_string(section->get_start_line() + 1) + ": " + error.what().raw());
          });
      const auto css = themeCss(ThemeService::buildTheme(platform, brightness));
      EXPECT_NO_THROW(provider->load_from_data(css));
      EXPECT_TRUE(errors.empty()) << desktopThemePlatformName(platform) << ": " << errors.front() << "\n" << css;
    }
}

TEST(ThemeStyleTest, TheWholeWindowFollowsTheChosenLook) {
  initGtkmm();
  testing::TempDir dir;
  auto prefs = PreferencesStore::open(dir / "preferences.json");
  prefs->setString("desktop_theme_mode", "light");
  ProviderContainer container({themePreferencesProvider.overrideWithValue(prefs.get())});
  ThemeStyle style;
  style.follow(container);

  Gtk::Window window;
  Gtk::Button button("Save");
  button.get_style_context()->add_class("filled");
  window.add(button);
  testing::showAndWait(window);
  auto background = [&] { return window.get_style_context()->get_background_color(); };
  // At rest: the pointer of the shared test display may rest over the button and light it up.
  auto buttonBackground = [&] { return button.get_style_context()->get_background_color(Gtk::STATE_FLAG_NORMAL); };
  EXPECT_TRUE(testing::pumpUntil([&] { return sameColour(background(), 0xFFF6F6F6); }));  // system is drawn as linux
  EXPECT_TRUE(testing::pumpUntil([&] { return sameColour(buttonBackground(), 0xFFE95420); }));

  auto& notifier = container.read(themeStateProvider.notifier());
  runUntilComplete(notifier.setPlatform(DesktopThemePlatform::windows));
  EXPECT_TRUE(testing::pumpUntil([&] { return sameColour(background(), 0xFFF3F3F3); }));
  EXPECT_TRUE(testing::pumpUntil([&] { return sameColour(buttonBackground(), 0xFF0078D4); }));
  EXPECT_EQ(style.theme().look, DesktopThemePlatform::windows);

  runUntilComplete(notifier.setThemeMode(ThemeMode::dark));
  EXPECT_TRUE(testing::pumpUntil([&] { return sameColour(background(), 0xFF202020); }));
  EXPECT_TRUE(Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme().get_value());
  EXPECT_EQ(prefs->getString("desktop_theme_platform"), "windows");
  EXPECT_EQ(prefs->getString("desktop_theme_mode"), "dark");
}

}  // namespace
}  // namespace tovra
