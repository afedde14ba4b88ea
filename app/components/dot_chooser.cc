#include "app/components/dot_chooser.h"

#include <cstdio>

#include <glibmm/markup.h>

#include "app/services/colour_text.h"

namespace tovra {

std::string markupColour(const std::string& colourText) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(colourFromText(colourText) & 0xFFFFFF));
  return text;
}

DotChooser::DotChooser(std::string hint, std::function<void(int)> onChoose)
    : _hint(std::move(hint)), _onChoose(std::move(onChoose)) {
  _store = Gtk::ListStore::create(_columns);
  set_model(_store);
  pack_start(_cell, true);
  add_attribute(_cell.property_markup(), _columns.markup);
  signal_changed().connect([this] {
    if (_quiet) return;
    auto row = get_active();
    if (!row) return;
    const int index = (*row)[_columns.index];
    if (index >= 0 && _onChoose) _onChoose(index);
  });
}

void DotChooser::setEntries(const std::vector<DotEntry>& entries, std::optional<int> active) {
  _quiet = true;
  _store->clear();
  auto hint = *_store->append();
  hint[_columns.markup] = "<span alpha=\"60%\">" + Glib::Markup::escape_text(_hint) + "</span>";
  hint[_columns.index] = -1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto row = *_store->append();
    row[_columns.markup] = "<span foreground=\"" + markupColour(entries[i].colourText) + "\">\u25CF</span>  " +
                           Glib::Markup::escape_text(entries[i].name);
    row[_columns.index] = static_cast<int>(i);
  }
  _quiet = false;
  showActive(active);
}

std::optional<int> DotChooser::active() const {
  const int row = get_active_row_number();
  if (row <= 0) return std::nullopt;
  return row - 1;
}

void DotChooser::showActive(std::optional<int> index) {
  _quiet = true;
  set_active(index ? *index + 1 : 0);
  _quiet = false;
}

}  // namespace tovra
