// ScreenPlaceholder: a named stand-in for a screen that is not built yet, so the navigation around it
// can be used and tested. Its widget name is the screen's ("auth-view", "dashboard-view", …).
#pragma once

#include <string>

#include <gtkmm/box.h>

namespace tovra {

class ScreenPlaceholder : public Gtk::Box {
 public:
  ScreenPlaceholder(const std::string& widgetName, const std::string& title);
};

}  // namespace tovra
