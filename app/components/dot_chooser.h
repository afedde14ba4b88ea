// DotChooser: a drop-down whose entries are a dot in a colour and a name (categories, projects). With
// no entry chosen it shows its hint. Choosing an entry, also the one shown, reports its index.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtkmm/cellrenderertext.h>
#include <gtkmm/combobox.h>
#include <gtkmm/liststore.h>

namespace tovra {

struct DotEntry {
  std::string name;
  std::string colourText;  // the stored colour text, parsed by the shared colour rule
};

class DotChooser : public Gtk::ComboBox {
 public:
  DotChooser(std::string hint, std::function<void(int index)> onChoose);

  // Replaces the entries; `active` is shown as chosen, none shows the hint.
  void setEntries(const std::vector<DotEntry>& entries, std::optional<int> active);
  std::optional<int> active() const;
  // Shows `index` as chosen without reporting it.
  void showActive(std::optional<int> index);

 private:
  struct Columns : Gtk::TreeModel::ColumnRecord {
    Columns() { add(markup); add(index); }
    Gtk::TreeModelColumn<Glib::ustring> markup;
    Gtk::TreeModelColumn<int> index;  // -1 for the hint
  };

  std::string _hint;
  std::function<void(int)> _onChoose;
  Columns _columns;
  Glib::RefPtr<Gtk::ListStore> _store;
  Gtk::CellRendererText _cell;
  bool _quiet = false;
};

// "#rrggbb" of the shared colour rule's result, for markup.
std::string markupColour(const std::string& colourText);

}  // namespace tovra
