// SidebarActivityRail: the narrow navigation rail at the left of the shell, 52 pixels wide.
//
// Top to bottom: the top inset, one icon tile per top item, a flexible space, the tracking indicator
// (a broadcast icon with a green or red dot), the profile avatar, then the bottom items. A click on a
// tile or the avatar calls the selection callback with its index; a click on the indicator toggles
// tracking. The rail draws what it is given: the shell decides the highlighted index and the texts.
//
// Widget names: "sidebar-rail", "rail-item-<index>", "rail-tracking-indicator", "rail-tracking-dot",
// "rail-profile".
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtkmm/box.h>

namespace Gtk {
class Button;
class Label;
}  // namespace Gtk

namespace tovra {

struct SidebarRailItem {
  int index = 0;
  std::string iconName;  // a symbolic icon of the desktop's icon theme
  std::string label;     // the tooltip
  friend bool operator==(const SidebarRailItem&, const SidebarRailItem&) = default;
};

struct SidebarActivityRailModel {
  std::vector<SidebarRailItem> topItems;
  std::vector<SidebarRailItem> bottomItems;
  int highlightedIndex = 0;
  bool trackingOn = false;
  std::string trackingActiveText;  // tooltips of the indicator
  std::string trackingPausedText;
  std::string initials = "U";
  std::string userLabel;
  int profileIndex = 8;
  int topInset = 24;
  int itemHeight = 44;
  bool isDark = false;
};

class SidebarActivityRail : public Gtk::Box {
 public:
  SidebarActivityRail(SidebarActivityRailModel model, std::function<void(int)> onSelect,
                      std::function<void()> onToggleTracking);

  // Redraws for a new model; the indicator and the avatar stay the same widgets (tour targets).
  void update(SidebarActivityRailModel model);
  const SidebarActivityRailModel& model() const { return _model; }

  Gtk::Widget& trackingIndicator();

  static constexpr int kWidth = 52;

 private:
  void _rebuildItems();
  void _replaceTiles();
  Gtk::Widget* _itemSlot(const SidebarRailItem& item);

  SidebarActivityRailModel _model;
  std::function<void(int)> _onSelect;
  std::function<void()> _onToggleTracking;
  Gtk::Box* _top = nullptr;
  Gtk::Box* _bottom = nullptr;
  Gtk::Button* _indicator = nullptr;
  Gtk::Widget* _dot = nullptr;
  Gtk::Button* _profile = nullptr;
  Gtk::Label* _avatar = nullptr;
  std::vector<SidebarRailItem> _builtTop;
  std::vector<SidebarRailItem> _builtBottom;
  std::vector<std::pair<int, Gtk::Button*>> _tiles;
};

}  // namespace tovra
