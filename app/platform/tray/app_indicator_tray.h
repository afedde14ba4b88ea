// AppIndicatorTray: the DesktopTray of Linux desktops, a StatusNotifierItem with its menu exported over
// dbusmenu (libayatana-appindicator). The title is the indicator's label. Where no StatusNotifier host
// runs, the library shows it in an X11 system tray instead; without either the icon simply does not show
// and the app works on without it.
//
// UI thread only; needs GTK initialised (the menu is built as a GtkMenu and exported from it).
#pragma once

#include <memory>
#include <string>

#include "app/platform/tray/desktop_tray.h"

typedef struct _AppIndicator AppIndicator;

namespace tovra {

class AppIndicatorTray final : public DesktopTray {
 public:
  // `id` names the item on the bus; one per process.
  explicit AppIndicatorTray(std::string id = "io.tovra");
  ~AppIndicatorTray() override;

  void show(const std::filesystem::path& icon, ItemClicked onClick) override;
  void setMenu(const TrayMenu& menu) override;
  void setTitle(const std::string& title) override;
  void remove() override;

  // Where menu items send their clicks; shared with their handlers, which GTK may keep past remove().
  struct Clicks;

 private:
  std::string _id;
  AppIndicator* _indicator = nullptr;
  std::shared_ptr<Clicks> _clicks;
};

}  // namespace tovra
