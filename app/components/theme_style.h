// ThemeStyle: puts the chosen desktop look on the whole screen at once.
//
// It follows themeStateProvider: the look's light or dark theme (ThemeService) becomes the screen's
// style sheet, and the toolkit's own widgets are asked for their dark variant when the theme is dark.
// The brightness mode `system` follows the desktop's theme name and its dark preference as they were
// when the app started, and later changes of the desktop's theme name. Destroying it gives the screen
// back its own style.
#pragma once

#include <glibmm/refptr.h>
#include <sigc++/connection.h>

#include "app/platform/state/provider_container.h"
#include "app/providers/theme_service.h"
#include "app/providers/theme_state.h"

namespace Gtk {
class CssProvider;
class Settings;
}  // namespace Gtk

namespace tovra {

class ThemeStyle {
 public:
  ThemeStyle();
  ~ThemeStyle();
  ThemeStyle(const ThemeStyle&) = delete;
  ThemeStyle& operator=(const ThemeStyle&) = delete;

  // Applies the state now and after every change of it.
  void follow(ProviderContainer& container);
  void apply(const DesktopThemeState& state);

  const DesktopTheme& theme() const { return _theme; }
  bool desktopPrefersDark() const;

 private:
  Glib::RefPtr<Gtk::CssProvider> _provider;
  Glib::RefPtr<Gtk::Settings> _settings;
  bool _desktopPreferredDark = false;
  DesktopThemeState _state;
  DesktopTheme _theme;
  ProviderSubscription _subscription;
  sigc::connection _themeNameChanged;
};

}  // namespace tovra
