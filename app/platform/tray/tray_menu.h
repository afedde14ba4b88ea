// The tray's context menu as plain data: what the desktop tray shows, and what a click reports back
// (the item's key). Built by the app, shown by a DesktopTray.
#pragma once

#include <string>
#include <vector>

namespace tovra {

struct TrayMenuItem {
  enum class Kind { item, separator, submenu };

  Kind kind = Kind::item;
  // Reported on a click; empty for labels, separators and submenus.
  std::string key;
  std::string label;
  bool enabled = true;
  std::vector<TrayMenuItem> children;  // a submenu's items

  static TrayMenuItem action(std::string key, std::string label, bool enabled = true) {
    return TrayMenuItem{Kind::item, std::move(key), std::move(label), enabled, {}};
  }
  // A disabled line of text.
  static TrayMenuItem heading(std::string label) { return TrayMenuItem{Kind::item, {}, std::move(label), false, {}}; }
  static TrayMenuItem separator() { return TrayMenuItem{Kind::separator, {}, {}, true, {}}; }
  static TrayMenuItem submenu(std::string label, std::vector<TrayMenuItem> items) {
    return TrayMenuItem{Kind::submenu, {}, std::move(label), true, std::move(items)};
  }

  bool operator==(const TrayMenuItem&) const = default;
};

using TrayMenu = std::vector<TrayMenuItem>;

}  // namespace tovra
