// The settings pages' building blocks:
//
//   SettingsCard           the rounded container of one group of settings, drawn by the look (corner
//                          radius, border, the windows look's light shadow); "system" draws as linux
//   SettingsSectionHeader  the small upper-case heading above a group of cards
//   settingsTile           a row with a bold title, a muted subtitle and a control at its end; a row
//                          with an action is one button, so the whole row can be pressed
//   settingsSwitchTile     a row with a switch; flipping it hands the new value on
//   settingsDivider        the thin line between rows
#pragma once

#include <functional>
#include <string>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "app/providers/theme_state.h"

namespace Gtk {
class Switch;
}

namespace tovra {

class SettingsCard : public Gtk::Box {
 public:
  SettingsCard(bool isDark, DesktopThemePlatform platform, Gtk::Widget& child);
};

class SettingsSectionHeader : public Gtk::Label {
 public:
  SettingsSectionHeader(const std::string& title, bool isDark);
};

struct SettingsTileOptions {
  std::string name;                 // the widget name
  std::string subtitle;
  Gtk::Widget* trailing = nullptr;  // the control at the end
  std::string trailingIcon;         // or an icon there
  std::function<void()> onTap;      // the row is a button when set
  bool danger = false;              // title and icon in the error colour
};
Gtk::Widget* settingsTile(const std::string& title, SettingsTileOptions options);

// `name` goes to the switch itself.
Gtk::Widget* settingsSwitchTile(const std::string& name, const std::string& title, const std::string& subtitle,
                                bool active, bool sensitive, std::function<void(bool)> onChange);

Gtk::Widget* settingsDivider();

}  // namespace tovra
