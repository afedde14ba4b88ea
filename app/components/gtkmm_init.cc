#include "app/components/gtkmm_init.h"

#include <gtkmm/main.h>

namespace tovra {

void initGtkmm() { Gtk::Main::init_gtkmm_internals(); }

}  // namespace tovra
