#include "app/components/component_style.h"

#include <set>
#include <string>

#include <gdkmm/screen.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include "app/core/log/app_logger.h"

namespace tovra {

void installComponentStyle(const char* id, const char* css) {
  static std::set<std::string> installed;
  auto screen = Gdk::Screen::get_default();
  if (!screen || !installed.insert(id).second) return;
  auto provider = Gtk::CssProvider::create();
  try {
    provider->load_from_data(css);
  } catch (const Glib::Error& e) {
    AppLogger::warning("ComponentStyle", std::string("Bad style sheet ") + id, e.what().raw());
    return;
  }
  Gtk::StyleContext::add_provider_for_screen(screen, provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
}

}  // namespace tovra
