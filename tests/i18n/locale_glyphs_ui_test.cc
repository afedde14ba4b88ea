// Every language's script draws with real glyphs in every look: the language list shows each language in
// its own script, and the app's fonts must reach a font for Japanese, Korean, Chinese and Cyrillic text
// (an installed font family that lacks them leaves empty boxes).
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <gtkmm/cssprovider.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>
#include <string>
#include <vector>

#include "app/components/gtkmm_init.h"
#include "app/i18n/translations.h"
#include "app/providers/theme_css.h"
#include "app/providers/theme_service.h"
#include "tests/components/widget_finder.h"

namespace tovra {
namespace {

// The language list, and a line of each language's own interface.
std::vector<std::string> textsToDraw() {
  std::vector<std::string> texts;
  std::string names;
  for (AppLocale locale : kAppLocales) names += std::string(nativeName(locale)) + " ";
  texts.push_back(names);
  for (AppLocale locale : kAppLocales) {
    auto root = buildTranslationsSync(locale);
    texts.push_back(root->onboarding.title_data_prefs + " " + root->categories.classification_hint + " " +
                    root->preferences.mcp_connect_success({.agent = "Claude"}));
  }
  return texts;
}

TEST(LocaleGlyphs, EveryLanguageDrawsWithoutEmptyBoxesInEveryLook) {
  initGtkmm();
  const std::vector<std::string> texts = textsToDraw();
  for (auto platform : {DesktopThemePlatform::linux, DesktopThemePlatform::windows, DesktopThemePlatform::macos}) {
    const DesktopTheme theme = ThemeService::buildTheme(platform, Brightness::light);
    SCOPED_TRACE(std::string(desktopThemePlatformName(platform)));
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data(themeCss(theme));
    auto screen = Gdk::Screen::get_default();
    Gtk::StyleContext::add_provider_for_screen(screen, provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    Gtk::Window window;
    Gtk::Label label;
    window.add(label);
    testing::showAndWait(window);
    // The label lays out with the look's own font, not some default that happens to cover everything.
    if (theme.fontFamily) {
      std::string family = label.get_style_context()->get_font().get_family();
      EXPECT_NE(family.find(*theme.fontFamily), std::string::npos) << family;
    }
    for (const std::string& text : texts) {
      label.set_text(text);
      EXPECT_EQ(pango_layout_get_unknown_glyphs_count(label.get_layout()->gobj()), 0) << text;
    }
    Gtk::StyleContext::remove_provider_for_screen(screen, provider);
  }
}

}  // namespace
}  // namespace tovra
