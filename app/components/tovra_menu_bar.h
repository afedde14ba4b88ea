// TovraMenuBar: the wrapper around the whole routed content. On this desktop it adds no application
// menu and draws its child unchanged; the check-for-updates operation it is handed is never invoked.
#pragma once

#include <functional>

#include <gtkmm/box.h>

namespace tovra {

class TovraMenuBar : public Gtk::Box {
 public:
  TovraMenuBar(Gtk::Widget& child, std::function<void()> checkForUpdates);

 private:
  std::function<void()> _checkForUpdates;
};

}  // namespace tovra
