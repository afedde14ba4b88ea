// DashboardCard: a dashboard card's frame in the current look, with an inner margin of 20 and an
// optional bold heading. Looks: `macos` (radius 10; white at 2 % on dark, plain white on light; a
// 6 % border), `windows` (the card colour, radius 8, a 6 % border, a faint shadow on light) and any
// other (the card colour, radius 8, a 7 % border).
#pragma once

#include <string>

#include <gtkmm/box.h>

#include "app/providers/theme_state.h"

namespace tovra {

class DashboardCard : public Gtk::Box {
 public:
  // `heading` empty: none.
  DashboardCard(const std::string& name, const std::string& heading);
  void setLook(bool isDark, DesktopThemePlatform look);
  // Where the card's content goes, under the heading.
  Gtk::Box& body() { return *_body; }

 private:
  Gtk::Box* _body = nullptr;
};

}  // namespace tovra
