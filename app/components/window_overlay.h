// The outermost Gtk::Overlay around a widget: where floating parts (tooltips, sheets) go so that they
// lie over the whole window.
#pragma once

namespace Gtk {
class Overlay;
class Widget;
}  // namespace Gtk

namespace tovra {

// Null when the widget is not inside an overlay.
Gtk::Overlay* windowOverlayOf(Gtk::Widget& widget);

}  // namespace tovra
