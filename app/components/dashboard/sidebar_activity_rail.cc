#include "app/components/dashboard/sidebar_activity_rail.h"

#include <utility>

#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include "app/components/component_style.h"
#include "app/components/widget_disposal.h"

namespace tovra {

namespace {

constexpr const char* kRailCss = R"css(
.sidebar-rail { background-color: @tovra_rail_bg; }
.sidebar-rail button.rail-tile {
  min-width: 36px; min-height: 36px; padding: 0; margin: 0;
  border-radius: 8px; border: none; box-shadow: none; background-image: none; background-color: transparent;
  -gtk-icon-shadow: none;
}
.sidebar-rail button.rail-tile image { color: @tovra_text_muted; }
.sidebar-rail button.rail-tile:hover { background-color: alpha(@tovra_text, 0.06); }
.sidebar-rail button.rail-tile.highlighted { background-color: alpha(@tovra_primary, 0.18); }
.sidebar-rail button.rail-tile.highlighted image { color: @tovra_primary; }
.sidebar-rail .rail-tracking-dot {
  min-width: 8px; min-height: 8px; border-radius: 50%;
  background-color: #F44336;
  box-shadow: 0 0 0 2px @tovra_rail_bg;
}
.sidebar-rail .rail-tracking-dot.on { background-color: #4CAF50; }
.sidebar-rail button.rail-avatar-button {
  padding: 0; margin: 0; border: none; box-shadow: none; background-image: none; background-color: transparent;
  min-width: 36px; min-height: 36px;
}
.sidebar-rail label.rail-avatar {
  min-width: 28px; min-height: 28px; border-radius: 50%;
  background-color: #673AB7; color: white; font-size: 11px; font-weight: 700;
}
.sidebar-rail label.rail-avatar.highlighted { box-shadow: 0 0 0 2px @tovra_primary; }
)css";

void setClass(Gtk::Widget& w, const char* name, bool on) {
  auto style = w.get_style_context();
  if (on)
    style->add_class(name);
  else
    style->remove_class(name);
}

// A 36-pixel tile centred in a slot of the item height.
Gtk::Box* slotFor(Gtk::Widget& tile, int itemHeight) {
  auto* slot = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  slot->set_size_request(SidebarActivityRail::kWidth, itemHeight);
  tile.set_halign(Gtk::ALIGN_CENTER);
  tile.set_valign(Gtk::ALIGN_CENTER);
  slot->pack_start(tile, Gtk::PACK_EXPAND_WIDGET);
  return slot;
}

Gtk::Image* iconOf(const std::string& name) {
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(name, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  icon->set_pixel_size(20);
  return icon;
}

}  // namespace

SidebarActivityRail::SidebarActivityRail(SidebarActivityRailModel model, std::function<void(int)> onSelect,
                                         std::function<void()> onToggleTracking)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      _model(std::move(model)),
      _onSelect(std::move(onSelect)),
      _onToggleTracking(std::move(onToggleTracking)) {
  installComponentStyle("sidebar-rail", kRailCss);
  set_name("sidebar-rail");
  get_style_context()->add_class("sidebar-rail");
  set_size_request(kWidth, -1);
  set_hexpand(false);

  _top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  pack_start(*_top, Gtk::PACK_SHRINK);
  // The update action would sit at the bottom of the flexible space; it draws nothing on this desktop.

  _indicator = Gtk::make_managed<Gtk::Button>();
  _indicator->set_name("rail-tracking-indicator");
  _indicator->get_style_context()->add_class("rail-tile");
  _indicator->set_relief(Gtk::RELIEF_NONE);
  auto* layers = Gtk::make_managed<Gtk::Overlay>();
  auto* broadcast = iconOf("network-wireless-signal-excellent-symbolic");
  broadcast->set_halign(Gtk::ALIGN_CENTER);
  broadcast->set_valign(Gtk::ALIGN_CENTER);
  layers->add(*broadcast);
  auto* dot = Gtk::make_managed<Gtk::Box>();
  dot->set_name("rail-tracking-dot");
  dot->get_style_context()->add_class("rail-tracking-dot");
  dot->set_halign(Gtk::ALIGN_END);
  dot->set_valign(Gtk::ALIGN_START);
  dot->set_margin_top(6);
  dot->set_margin_end(6);
  layers->add_overlay(*dot);
  _dot = dot;
  _indicator->add(*layers);
  _indicator->signal_clicked().connect([this] {
    if (_onToggleTracking) _onToggleTracking();
  });

  _profile = Gtk::make_managed<Gtk::Button>();
  _profile->set_name("rail-profile");
  _profile->get_style_context()->add_class("rail-avatar-button");
  _profile->set_relief(Gtk::RELIEF_NONE);
  _avatar = Gtk::make_managed<Gtk::Label>();
  _avatar->get_style_context()->add_class("rail-avatar");
  _avatar->set_halign(Gtk::ALIGN_CENTER);
  _avatar->set_valign(Gtk::ALIGN_CENTER);
  _profile->add(*_avatar);
  _profile->signal_clicked().connect([this] {
    if (_onSelect) _onSelect(_model.profileIndex);
  });

  _bottom = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  pack_end(*_bottom, Gtk::PACK_SHRINK);
  pack_end(*slotFor(*_profile, _model.itemHeight), Gtk::PACK_SHRINK);
  pack_end(*slotFor(*_indicator, _model.itemHeight), Gtk::PACK_SHRINK);

  update(_model);
  show_all();
}

Gtk::Widget& SidebarActivityRail::trackingIndicator() { return *_indicator; }

void SidebarActivityRail::update(SidebarActivityRailModel model) {
  _model = std::move(model);
  set_margin_top(0);
  _top->set_margin_top(_model.topInset);
  _rebuildItems();

  setClass(*_dot, "on", _model.trackingOn);
  _indicator->set_tooltip_text(_model.trackingOn ? _model.trackingActiveText : _model.trackingPausedText);

  _avatar->set_text(_model.initials);
  setClass(*_avatar, "highlighted", _model.highlightedIndex == _model.profileIndex);
  _profile->set_tooltip_text(_model.userLabel);
  setClass(*this, "dark", _model.isDark);
}

void SidebarActivityRail::_rebuildItems() {
  // Tiles are rebuilt only when the items change, never for a new highlight: a click's own tile must
  // outlive the click that highlights it.
  if (_model.topItems != _builtTop || _model.bottomItems != _builtBottom) _replaceTiles();
  for (const auto& [index, tile] : _tiles) setClass(*tile, "highlighted", index == _model.highlightedIndex);
}

void SidebarActivityRail::_replaceTiles() {
  _tiles.clear();
  _builtTop = _model.topItems;
  _builtBottom = _model.bottomItems;
  for (Gtk::Box* column : {_top, _bottom})
    destroyChildren(*column);
  for (const auto& item : _model.topItems) _top->pack_start(*_itemSlot(item), Gtk::PACK_SHRINK);
  for (const auto& item : _model.bottomItems) _bottom->pack_start(*_itemSlot(item), Gtk::PACK_SHRINK);
  _top->show_all();
  _bottom->show_all();
}

Gtk::Widget* SidebarActivityRail::_itemSlot(const SidebarRailItem& item) {
  auto* tile = Gtk::make_managed<Gtk::Button>();
  tile->set_name("rail-item-" + std::to_string(item.index));
  tile->get_style_context()->add_class("rail-tile");
  tile->set_relief(Gtk::RELIEF_NONE);
  tile->set_tooltip_text(item.label);
  tile->add(*iconOf(item.iconName));
  _tiles.emplace_back(item.index, tile);
  const int index = item.index;
  tile->signal_clicked().connect([this, index] {
    if (_onSelect) _onSelect(index);
  });
  return slotFor(*tile, _model.itemHeight);
}

}  // namespace tovra
