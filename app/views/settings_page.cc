#include "app/views/settings_page.h"

#include <gtkmm/settings.h>

#include "app/components/app_toast.h"
#include "app/components/settings/settings_card.h"
#include "app/providers/theme_state_notifier.h"

namespace tovra {

SettingsPage::SettingsPage(ProviderContainer& graph) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8), _graph(graph) {
  watch(themeStateProvider);
}

SettingsPage::~SettingsPage() {
  *_alive = false;
  _pending.disconnect();
  _subscriptions.clear();
}

void SettingsPage::rebuildSoon() {
  if (_pending.connected()) return;
  _pending = Glib::signal_idle().connect([this] {
    rebuildNow();
    return false;
  });
}

void SettingsPage::rebuildNow() {
  _pending.disconnect();
  for (Gtk::Widget* child : get_children()) gtk_widget_destroy(child->gobj());
  build();
  show_all();
}

bool SettingsPage::isDark() const {
  return Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme().get_value();
}

DesktopThemePlatform SettingsPage::look() { return _graph.read(themeStateProvider).platform; }

Gtk::Widget* SettingsPage::card(Gtk::Widget& child) { return Gtk::make_managed<SettingsCard>(isDark(), look(), child); }

Gtk::Widget* SettingsPage::cardOf(std::vector<Gtk::Widget*> rows) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) column->pack_start(*settingsDivider(), Gtk::PACK_SHRINK);
    column->pack_start(*rows[i], Gtk::PACK_SHRINK);
  }
  return card(*column);
}

void SettingsPage::toast(const ToastRequest& request) {
  AppToast::present(*this, request);
}

}  // namespace tovra
