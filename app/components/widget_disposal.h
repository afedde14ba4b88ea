// Taking managed widgets out of the tree for good. gtkmm's Container::remove leaves a managed child
// alive (its owner is then whoever removed it), so a widget that is let go goes through here, which
// destroys it as well.
#pragma once

#include <vector>

#include <sigc++/connection.h>

namespace Gtk {
class Container;
class Widget;
}  // namespace Gtk

namespace tovra {

// Takes a managed widget out of its parent, if any, and destroys it now.
void destroyWidget(Gtk::Widget& widget);
// Destroys every child of `container` (all managed).
void destroyChildren(Gtk::Container& container);

// For widgets that may be let go from inside one of their own signal handlers (a close button of
// their own, a page whose own menu changed the language or signed out): each is out of the tree at
// once and destroyed when the main loop is next free, or with its holder, whichever comes first.
class WidgetDisposal {
 public:
  WidgetDisposal() = default;
  ~WidgetDisposal();
  WidgetDisposal(const WidgetDisposal&) = delete;
  WidgetDisposal& operator=(const WidgetDisposal&) = delete;

  void destroySoon(Gtk::Widget& widget);
  void destroyChildrenSoon(Gtk::Container& container);
  // Destroys the ones still waiting.
  void flush();

 private:
  std::vector<Gtk::Widget*> _waiting;
  sigc::connection _idle;
};

}  // namespace tovra
