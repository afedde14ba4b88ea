// The application's icon, drawn: the about page's header and the licence page show it.
#pragma once

#include <glibmm/refptr.h>

namespace Gdk {
class Pixbuf;
}
namespace Gtk {
class Widget;
}

namespace tovra {

Glib::RefPtr<Gdk::Pixbuf> appIconPixbuf(int size);
Gtk::Widget* makeAppIcon(int size);

}  // namespace tovra
