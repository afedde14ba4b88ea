#include "app/components/dot_chooser.h"

#include <cstdio>

#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>

#include "app/services/categories/colour_text.h"

namespace tovra {

namespace {

std::string entryMarkup(const DotEntry& entry) {
  return "<span foreground=\"" + markupColour(entry.colourText) + "\">\u25CF</span>  " +
         Glib::Markup::escape_text(entry.name);
}

}  // namespace

std::string markupColour(const std::string& colourText) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(parseColourText(colourText).value_or(kUnparsedColour) & 0xFFFFFF));
  return text;
}

DotChooser::DotChooser(std::string hint, std::function<void(int)> onChoose)
    : _hint(std::move(hint)), _onChoose(std::move(onChoose)) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  _shown = Gtk::make_managed<Gtk::Label>();
  _shown->set_xalign(0);
  _shown->set_ellipsize(Pango::ELLIPSIZE_END);
  row->pack_start(*_shown, Gtk::PACK_EXPAND_WIDGET);
  auto* arrow = Gtk::make_managed<Gtk::Image>();
  arrow->set_from_icon_name("pan-down-symbolic", Gtk::ICON_SIZE_BUTTON);
  row->pack_start(*arrow, Gtk::PACK_SHRINK);
  add(*row);
  _popover = Gtk::make_managed<Gtk::Popover>();
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_propagate_natural_height(true);
  scroller->set_max_content_height(360);
  _list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  _list->set_border_width(4);
  scroller->add(*_list);
  _popover->add(*scroller);
  scroller->show_all();
  set_popover(*_popover);
  showActive(std::nullopt);
}

void DotChooser::setEntries(std::vector<DotEntry> entries, std::optional<int> active) {
  _entries = std::move(entries);
  for (Gtk::Widget* child : _list->get_children()) gtk_widget_destroy(child->gobj());
  for (std::size_t i = 0; i < _entries.size(); ++i) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_relief(Gtk::RELIEF_NONE);
    button->set_name(get_name() + "-" + std::to_string(i));
    auto* text = Gtk::make_managed<Gtk::Label>();
    text->set_markup(entryMarkup(_entries[i]));
    text->set_xalign(0);
    button->add(*text);
    const int index = static_cast<int>(i);
    button->signal_clicked().connect([this, index] { pick(index); });
    _list->pack_start(*button, Gtk::PACK_SHRINK);
  }
  _list->show_all();
  showActive(active);
}

void DotChooser::showActive(std::optional<int> index) {
  if (index && (*index < 0 || *index >= static_cast<int>(_entries.size()))) index.reset();
  _active = index;
  if (index)
    _shown->set_markup(entryMarkup(_entries[*index]));
  else
    _shown->set_markup("<span alpha=\"60%\">" + Glib::Markup::escape_text(_hint) + "</span>");
}

void DotChooser::pick(int index) {
  if (index < 0 || index >= static_cast<int>(_entries.size())) return;
  _popover->popdown();
  showActive(index);
  if (_onChoose) _onChoose(index);
}

}  // namespace tovra
