#include "app/components/selection_card.h"

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "app/components/component_style.h"

namespace tovra {

namespace {

// The chosen card's border is one pixel wider; its padding one pixel less, so nothing moves.
constexpr const char* kCardCss = R"css(
button.selection-card {
  background-image: none; box-shadow: none; -gtk-icon-shadow: none; text-shadow: none;
  border: 1px solid alpha(@tovra_text, 0.14); border-radius: 12px;
  background-color: alpha(@tovra_text, 0.02);
  padding: 11px 14px;
  transition: all 250ms ease-in-out;
}
button.selection-card:hover { background-color: alpha(@tovra_text, 0.05); }
button.selection-card.selected {
  border: 2px solid @tovra_primary; background-color: alpha(@tovra_primary, 0.08);
  padding: 10px 13px;
}
button.selection-card .selection-card-icon { color: @tovra_text_muted; transition: all 250ms ease-in-out; }
button.selection-card.selected .selection-card-icon,
button.selection-card.selected .selection-card-check { color: @tovra_primary; }
button.selection-card .selection-card-title { color: @tovra_text; }
button.selection-card.selected .selection-card-title { color: @tovra_primary; font-weight: bold; }
button.selection-card .selection-card-description { color: @tovra_text_muted; font-size: 0.85em; }
)css";

}  // namespace

SelectionCard::SelectionCard(const std::string& iconName, const std::string& title,
                             std::optional<std::string> description, bool showsCheck) {
  installComponentStyle("selection-card", kCardCss);
  get_style_context()->add_class("selection-card");
  set_relief(Gtk::RELIEF_NONE);
  set_can_focus(true);

  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  if (!iconName.empty()) {
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(iconName, Gtk::ICON_SIZE_LARGE_TOOLBAR);
    icon->set_pixel_size(22);
    icon->set_valign(description ? Gtk::ALIGN_START : Gtk::ALIGN_CENTER);
    icon->get_style_context()->add_class("selection-card-icon");
    row->pack_start(*icon, Gtk::PACK_SHRINK);
  }

  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 3);
  _title = Gtk::make_managed<Gtk::Label>();
  _title->set_xalign(0);
  _title->set_line_wrap(true);
  _title->get_style_context()->add_class("selection-card-title");
  texts->pack_start(*_title, Gtk::PACK_SHRINK);
  _description = Gtk::make_managed<Gtk::Label>();
  _description->set_xalign(0);
  _description->set_line_wrap(true);
  _description->set_max_width_chars(50);
  _description->get_style_context()->add_class("selection-card-description");
  texts->pack_start(*_description, Gtk::PACK_SHRINK);
  texts->set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);

  if (showsCheck) {
    _check = Gtk::make_managed<Gtk::Image>();
    _check->set_from_icon_name("object-select-symbolic", Gtk::ICON_SIZE_BUTTON);
    _check->set_pixel_size(18);
    _check->set_valign(Gtk::ALIGN_CENTER);
    _check->get_style_context()->add_class("selection-card-check");
    _check->set_no_show_all(true);
    row->pack_end(*_check, Gtk::PACK_SHRINK);
  }
  add(*row);
  setTexts(title, description);
}

void SelectionCard::setTexts(const std::string& title, const std::optional<std::string>& description) {
  _title->set_text(title);
  _description->set_text(description.value_or(""));
  _description->set_visible(description.has_value());
  _description->set_no_show_all(!description.has_value());
}

void SelectionCard::setSelected(bool selected) {
  _selected = selected;
  auto style = get_style_context();
  if (selected)
    style->add_class("selected");
  else
    style->remove_class("selected");
  if (_check) _check->set_visible(selected);
}

}  // namespace tovra
