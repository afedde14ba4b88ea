// SelectionCard: one choice of a list of cards (a language, a role, a storage mode). The whole card is
// one button; the chosen one has an accent border and tint, an accent icon and bold title, and — where
// asked for — a check mark at the end. The two looks blend over 250 ms.
#pragma once

#include <optional>
#include <string>

#include <gtkmm/button.h>

namespace Gtk {
class Image;
class Label;
}  // namespace Gtk

namespace tovra {

class SelectionCard : public Gtk::Button {
 public:
  // `iconName`: a symbolic icon, or empty for none. `showsCheck`: the chosen card shows a check mark.
  SelectionCard(const std::string& iconName, const std::string& title, std::optional<std::string> description,
                bool showsCheck);

  void setSelected(bool selected);
  bool selected() const { return _selected; }
  void setTexts(const std::string& title, const std::optional<std::string>& description);

 private:
  bool _selected = false;
  Gtk::Label* _title = nullptr;
  Gtk::Label* _description = nullptr;
  Gtk::Image* _check = nullptr;
};

}  // namespace tovra
