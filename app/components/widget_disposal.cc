#include "app/components/widget_disposal.h"

#include <utility>

#include <glibmm/main.h>
#include <gtkmm/container.h>
#include <gtkmm/widget.h>

namespace tovra {

void destroyWidget(Gtk::Widget& widget) {
  if (Gtk::Container* parent = widget.get_parent()) parent->remove(widget);
  delete &widget;
}

void destroyChildren(Gtk::Container& container) {
  for (Gtk::Widget* child : container.get_children()) destroyWidget(*child);
}

WidgetDisposal::~WidgetDisposal() { flush(); }

void WidgetDisposal::destroySoon(Gtk::Widget& widget) {
  if (Gtk::Container* parent = widget.get_parent()) parent->remove(widget);
  _waiting.push_back(&widget);
  if (_idle.connected()) return;
  _idle = Glib::signal_idle().connect([this] {
    flush();
    return false;
  });
}

void WidgetDisposal::destroyChildrenSoon(Gtk::Container& container) {
  for (Gtk::Widget* child : container.get_children()) destroySoon(*child);
}

void WidgetDisposal::flush() {
  _idle.disconnect();
  // A destructor below may let go of more widgets through this same holder.
  while (!_waiting.empty()) {
    std::vector<Gtk::Widget*> waiting = std::exchange(_waiting, {});
    for (Gtk::Widget* widget : waiting) delete widget;
  }
  // Such a destructor reconnected the idle; run from ~WidgetDisposal, it would fire on a freed holder.
  _idle.disconnect();
}

}  // namespace tovra
