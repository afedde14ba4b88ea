// The window a dialog belongs to: the one that holds the widget it was opened from. Transient for it, the
// dialog stays above it and goes with it; a widget in no window yet leaves the dialog on its own.
#pragma once

namespace Gtk {
class Widget;
class Window;
}  // namespace Gtk

namespace tovra {

enum class DialogPlacement { asTheWindowManagerPlaces, centredOnParent };

void setDialogParent(Gtk::Window& dialog, Gtk::Widget& anchor,
                     DialogPlacement placement = DialogPlacement::asTheWindowManagerPlaces);

}  // namespace tovra
