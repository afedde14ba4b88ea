// A DesktopTray that keeps what it was given, and clicks on the test's behalf.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/platform/tray/desktop_tray.h"

namespace tovra::testing {

class FakeDesktopTray final : public DesktopTray {
 public:
  struct Seen {
    bool shown = false;
    std::filesystem::path icon;
    std::optional<TrayMenu> menu;
    std::optional<std::string> title;
    int menus = 0;   // menus set so far
    int titles = 0;  // titles set so far
    ItemClicked onClick;
  };

  // `seen` outlives the tray, so a test reads it after the service has gone.
  explicit FakeDesktopTray(std::shared_ptr<Seen> seen) : _seen(std::move(seen)) {}

  void show(const std::filesystem::path& icon, ItemClicked onClick) override {
    _seen->shown = true;
    _seen->icon = icon;
    _seen->onClick = std::move(onClick);
  }
  void setMenu(const TrayMenu& menu) override {
    _seen->menu = menu;
    ++_seen->menus;
  }
  void setTitle(const std::string& title) override {
    _seen->title = title;
    ++_seen->titles;
  }
  void remove() override {
    _seen->shown = false;
    _seen->onClick = nullptr;
  }

 private:
  std::shared_ptr<Seen> _seen;
};

}  // namespace tovra::testing
