#include "app/components/theme_style.h"

#include <gdkmm/screen.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/settings.h>
#include <gtkmm/stylecontext.h>

#include "app/components/gtkmm_init.h"
#include "app/core/log/app_logger.h"
#include "app/providers/theme_css.h"
#include "app/providers/theme_state_notifier.h"

namespace tovra {

ThemeStyle::ThemeStyle() : _provider((initGtkmm(), Gtk::CssProvider::create())), _settings(Gtk::Settings::get_default()) {
  if (auto screen = Gdk::Screen::get_default())
    Gtk::StyleContext::add_provider_for_screen(screen, _provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  if (_settings) {
    // Read before this class changes it: afterwards it says what the app asked for.
    _desktopPreferredDark = _settings->property_gtk_application_prefer_dark_theme().get_value();
    _themeNameChanged = _settings->property_gtk_theme_name().signal_changed().connect([this] {
      if (_state.mode == ThemeMode::system) apply(_state);
    });
  }
  apply(_state);
}

ThemeStyle::~ThemeStyle() {
  _themeNameChanged.disconnect();
  // The desktop's own preference again, for whatever styles the screen next.
  if (_settings) _settings->property_gtk_application_prefer_dark_theme() = _desktopPreferredDark;
  if (auto screen = Gdk::Screen::get_default()) Gtk::StyleContext::remove_provider_for_screen(screen, _provider);
}

bool ThemeStyle::desktopPrefersDark() const {
  if (_desktopPreferredDark) return true;
  if (!_settings) return false;
  return desktopThemeNameIsDark(_settings->property_gtk_theme_name().get_value().raw());
}

void ThemeStyle::follow(ProviderContainer& container) {
  _subscription = container.listen(themeStateProvider,
                                   [this](const DesktopThemeState&, const DesktopThemeState& next) { apply(next); });
  apply(container.read(themeStateProvider));
}

void ThemeStyle::apply(const DesktopThemeState& state) {
  _state = state;
  _theme = ThemeService::buildTheme(state.platform, resolveBrightness(state.mode, desktopPrefersDark()));
  try {
    _provider->load_from_data(themeCss(_theme));
  } catch (const Glib::Error& e) {
    AppLogger::warning("ThemeStyle", "Theme style sheet rejected", e.what().raw());
  }
  if (_settings && _settings->property_gtk_application_prefer_dark_theme().get_value() != _theme.isDark())
    _settings->property_gtk_application_prefer_dark_theme() = _theme.isDark();
}

}  // namespace tovra
