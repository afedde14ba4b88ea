#include "app/components/tovra_menu_bar.h"

#include <utility>

namespace tovra {

TovraMenuBar::TovraMenuBar(Gtk::Widget& child, std::function<void()> checkForUpdates)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), _checkForUpdates(std::move(checkForUpdates)) {
  set_name("tovra-menu-bar");
  child.set_hexpand(true);
  child.set_vexpand(true);
  pack_start(child, Gtk::PACK_EXPAND_WIDGET);
}

}  // namespace tovra
