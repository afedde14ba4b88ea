#include "app/components/dialog_parent.h"

#include <gtkmm/window.h>

namespace tovra {

void setDialogParent(Gtk::Window& dialog, Gtk::Widget& anchor, DialogPlacement placement) {
  auto* window = dynamic_cast<Gtk::Window*>(anchor.get_toplevel());
  if (!window) return;
  dialog.set_transient_for(*window);
  if (placement == DialogPlacement::centredOnParent) dialog.set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
}

}  // namespace tovra
