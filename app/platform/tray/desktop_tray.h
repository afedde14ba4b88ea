// DesktopTray: the desktop's tray manager as the app sees it: one icon, its context menu, a text beside
// it, and the keys of the menu items the user clicks.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "app/platform/tray/tray_menu.h"

namespace tovra {

class DesktopTray {
 public:
  // Gets the key of the clicked item (empty for an item without one).
  using ItemClicked = std::function<void(const std::string& key)>;

  virtual ~DesktopTray() = default;

  // Shows the icon (an image file) and reports clicks on the menu's items to `onClick`.
  virtual void show(const std::filesystem::path& icon, ItemClicked onClick) = 0;
  virtual void setMenu(const TrayMenu& menu) = 0;
  virtual void setTitle(const std::string& title) = 0;
  // Removes the icon; clicks are no longer reported.
  virtual void remove() = 0;
};

}  // namespace tovra
