#include "app/components/settings/settings_card.h"

#include <glibmm/main.h>
#include <glibmm/ustring.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/separator.h>
#include <gtkmm/switch.h>

#include "app/components/component_style.h"

namespace tovra {

namespace {

constexpr const char* kCss = R"css(
.settings-card {
  background-color: #ffffff; border: 1px solid alpha(black, 0.06); border-radius: 8px;
}
.settings-card.dark { background-color: alpha(white, 0.02); border-color: alpha(white, 0.06); }
.settings-card.macos { border-radius: 10px; border-width: 0.8px; }
.settings-card.windows { border-width: 0.5px; box-shadow: 0 1px 4px alpha(black, 0.02); }
.settings-card.windows.dark { box-shadow: none; }
.settings-section-header { font-size: 10pt; font-weight: 900; letter-spacing: 1.5px; color: alpha(black, 0.45); }
.settings-section-header.dark { color: alpha(white, 0.38); }
.settings-tile { padding: 14px 16px; }
button.settings-tile {
  background-image: none; background-color: transparent; box-shadow: none; border: none; border-radius: 0;
  padding: 14px 16px;
}
button.settings-tile:hover { background-color: alpha(@tovra_text, 0.04); }
.settings-tile-title { font-weight: bold; color: @tovra_text; }
.settings-tile-subtitle { color: @tovra_text_muted; font-size: 0.9em; }
.settings-tile.danger .settings-tile-title, .settings-tile.danger .settings-tile-icon { color: @tovra_error; }
.settings-tile-icon { color: @tovra_primary; }
.settings-divider { background-color: @tovra_divider; min-height: 1px; }
.settings-tile switch:checked { background-color: @tovra_primary; border-color: @tovra_primary; }
)css";

void install() { installComponentStyle("settings-card", kCss); }

Gtk::Box* texts(const std::string& title, const std::string& subtitle) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 3);
  auto* titleLabel = Gtk::make_managed<Gtk::Label>(title);
  titleLabel->set_xalign(0);
  titleLabel->set_line_wrap(true);
  titleLabel->get_style_context()->add_class("settings-tile-title");
  box->pack_start(*titleLabel, Gtk::PACK_SHRINK);
  if (!subtitle.empty()) {
    auto* subtitleLabel = Gtk::make_managed<Gtk::Label>(subtitle);
    subtitleLabel->set_xalign(0);
    subtitleLabel->set_line_wrap(true);
    subtitleLabel->get_style_context()->add_class("settings-tile-subtitle");
    box->pack_start(*subtitleLabel, Gtk::PACK_SHRINK);
  }
  return box;
}

}  // namespace

SettingsCard::SettingsCard(bool isDark, DesktopThemePlatform platform, Gtk::Widget& child)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  install();
  auto style = get_style_context();
  style->add_class("settings-card");
  if (isDark) style->add_class("dark");
  switch (effectiveDesktopThemePlatform(platform)) {
    case DesktopThemePlatform::macos: style->add_class("macos"); break;
    case DesktopThemePlatform::windows: style->add_class("windows"); break;
    default: style->add_class("linux"); break;
  }
  pack_start(child, Gtk::PACK_SHRINK);
}

SettingsSectionHeader::SettingsSectionHeader(const std::string& title, bool isDark)
    : Gtk::Label(Glib::ustring(title).uppercase()) {
  install();
  set_name("settings-section-header");
  get_style_context()->add_class("settings-section-header");
  if (isDark) get_style_context()->add_class("dark");
  set_xalign(0);
  set_margin_start(4);
  set_margin_top(14);
  set_margin_bottom(4);
}

Gtk::Widget* settingsTile(const std::string& title, SettingsTileOptions options) {
  install();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  row->pack_start(*texts(title, options.subtitle), Gtk::PACK_EXPAND_WIDGET);
  if (options.trailing) {
    options.trailing->set_valign(Gtk::ALIGN_CENTER);
    row->pack_end(*options.trailing, Gtk::PACK_SHRINK);
  } else if (!options.trailingIcon.empty()) {
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(options.trailingIcon, Gtk::ICON_SIZE_BUTTON);
    icon->set_pixel_size(20);
    icon->get_style_context()->add_class("settings-tile-icon");
    row->pack_end(*icon, Gtk::PACK_SHRINK);
  }
  Gtk::Widget* tile = row;
  if (options.onTap) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_relief(Gtk::RELIEF_NONE);
    button->add(*row);
    button->get_accessible()->set_name(title);
    // After the click's own handling: the action may open a dialog or rebuild the page.
    button->signal_clicked().connect([onTap = options.onTap] { Glib::signal_idle().connect_once(onTap); });
    tile = button;
  }
  tile->get_style_context()->add_class("settings-tile");
  if (options.danger) tile->get_style_context()->add_class("danger");
  if (!options.name.empty()) tile->set_name(options.name);
  return tile;
}

Gtk::Widget* settingsSwitchTile(const std::string& name, const std::string& title, const std::string& subtitle,
                                bool active, bool sensitive, std::function<void(bool)> onChange) {
  auto* toggle = Gtk::make_managed<Gtk::Switch>();
  toggle->set_name(name);
  toggle->set_active(active);
  toggle->set_sensitive(sensitive);
  toggle->get_accessible()->set_name(title);
  toggle->property_active().signal_changed().connect([toggle, onChange = std::move(onChange)] {
    const bool value = toggle->get_active();
    Glib::signal_idle().connect_once([onChange, value] { onChange(value); });
  });
  return settingsTile(title, {.subtitle = subtitle, .trailing = toggle});
}

Gtk::Widget* settingsDivider() {
  install();
  auto* line = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  line->get_style_context()->add_class("settings-divider");
  return line;
}

}  // namespace tovra
