// TrayService: the app's tray icon over the desktop's tray manager. It shows the icon, its menu and
// title, and turns a click on a menu item into the bound action (each optional; one left unbound is
// skipped). What the menu holds and when it changes is TrayController's business.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/platform/tray/desktop_tray.h"
#include "app/platform/tray/tray_menu.h"

namespace tovra {

class TrayService {
 public:
  static constexpr const char* kTag = "TrayService";
  // Relative to the app's data directory.
  static constexpr const char* kIconAsset = "images/tray_icon.png";
  // Set and not empty: the process runs under tests, which show no tray.
  static constexpr const char* kTestModeVariable = "TOVRA_TEST_MODE";

  TrayService(std::unique_ptr<DesktopTray> tray, std::filesystem::path icon);
  ~TrayService();
  TrayService(const TrayService&) = delete;
  TrayService& operator=(const TrayService&) = delete;

  std::function<void()> onToggleTracking;
  std::function<void()> onCompleteCurrentTask;
  std::function<void(std::string taskId)> onCompleteTask;
  std::function<void()> onCreateTask;
  std::function<void()> onOpenSettings;
  std::function<void()> onOpenApp;
  std::function<void()> onQuit;

  // Shows the icon and starts listening to clicks.
  void init();
  void update(const TrayMenu& menu);
  void setTitle(const std::string& title);
  // Stops listening and removes the icon. Harmless before init and when called twice.
  void dispose();

  static bool isSupported();

  // Dispatches a clicked item's key to its action.
  void onTrayMenuItemClick(const std::string& key);

 private:
  std::unique_ptr<DesktopTray> _tray;
  std::filesystem::path _icon;
  bool _shown = false;
};

}  // namespace tovra
