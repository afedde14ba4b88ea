#include "app/components/window_overlay.h"

#include <gtkmm/overlay.h>

namespace tovra {

Gtk::Overlay* windowOverlayOf(Gtk::Widget& widget) {
  Gtk::Overlay* outermost = nullptr;
  for (Gtk::Widget* w = widget.get_parent(); w; w = w->get_parent())
    if (auto* overlay = dynamic_cast<Gtk::Overlay*>(w)) outermost = overlay;
  return outermost;
}

}  // namespace tovra
