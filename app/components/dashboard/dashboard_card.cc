#include "app/components/dashboard/dashboard_card.h"

#include <gtkmm/label.h>

#include "app/components/component_style.h"

namespace tovra {

namespace {

constexpr const char* kCss = R"css(
.dashboard-card { padding: 20px; background-color: @tovra_surface; border-radius: 8px; }
.dashboard-card.linux.light { border: 1px solid rgba(0,0,0,0.07); }
.dashboard-card.linux.dark { border: 1px solid rgba(255,255,255,0.07); }
.dashboard-card.windows.light { border: 1px solid rgba(0,0,0,0.06); box-shadow: 0 1px 4px rgba(0,0,0,0.02); }
.dashboard-card.windows.dark { border: 1px solid rgba(255,255,255,0.06); }
.dashboard-card.macos { border-radius: 10px; }
.dashboard-card.macos.light { background-color: #ffffff; border: 1px solid rgba(0,0,0,0.06); }
.dashboard-card.macos.dark { background-color: rgba(255,255,255,0.02); border: 1px solid rgba(255,255,255,0.06); }
.dashboard-card-heading { font-weight: bold; font-size: 14px; }
)css";

}  // namespace

DashboardCard::DashboardCard(const std::string& name, const std::string& heading)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16) {
  installComponentStyle("dashboard-card", kCss);
  set_name(name);
  get_style_context()->add_class("dashboard-card");
  if (!heading.empty()) {
    auto* title = Gtk::make_managed<Gtk::Label>(heading);
    title->set_xalign(0);
    title->get_style_context()->add_class("dashboard-card-heading");
    pack_start(*title, Gtk::PACK_SHRINK);
  }
  _body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  pack_start(*_body, Gtk::PACK_EXPAND_WIDGET);
}

void DashboardCard::setLook(bool isDark, DesktopThemePlatform look) {
  auto style = get_style_context();
  for (const char* c : {"linux", "windows", "macos", "dark", "light"}) style->remove_class(c);
  const DesktopThemePlatform drawn = effectiveDesktopThemePlatform(look);
  style->add_class(drawn == DesktopThemePlatform::macos ? "macos" : drawn == DesktopThemePlatform::windows ? "windows" : "linux");
  style->add_class(isDark ? "dark" : "light");
}

}  // namespace tovra
