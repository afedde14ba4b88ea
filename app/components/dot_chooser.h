// DotChooser: a drop-down whose entries are a dot in a colour and a name (categories, projects). With
// no entry chosen it shows its hint. Picking an entry, also the one shown, reports its index.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtkmm/menubutton.h>

namespace Gtk {
class Box;
class Label;
class Popover;
}  // namespace Gtk

namespace tovra {

struct DotEntry {
  std::string name;
  std::string colourText;  // the stored colour text, parsed by the shared colour rule
};

class DotChooser : public Gtk::MenuButton {
 public:
  DotChooser(std::string hint, std::function<void(int index)> onChoose);

  // Replaces the entries; `active` is shown as chosen, none shows the hint.
  void setEntries(std::vector<DotEntry> entries, std::optional<int> active);
  std::optional<int> active() const { return _active; }
  // Shows `index` as chosen without reporting it.
  void showActive(std::optional<int> index);
  // What a click on the entry does.
  void pick(int index);

 private:
  std::string _hint;
  std::function<void(int)> _onChoose;
  std::vector<DotEntry> _entries;
  std::optional<int> _active;
  Gtk::Label* _shown = nullptr;
  Gtk::Popover* _popover = nullptr;  // owned by the button
  Gtk::Box* _list = nullptr;
};

// "#rrggbb" of the shared colour rule's result, for markup.
std::string markupColour(const std::string& colourText);

}  // namespace tovra
