#include "app/components/first_frame.h"

#include <memory>

#include <glibmm/main.h>
#include <gtkmm/widget.h>

namespace tovra {

sigc::connection whenFirstDrawnAndIdle(Gtk::Widget& widget, sigc::slot<void()> run) {
  auto drawn = std::make_shared<sigc::connection>();
  *drawn = widget.signal_draw().connect(
      [drawn, run = std::move(run)](const Cairo::RefPtr<Cairo::Context>&) {
        Glib::signal_idle().connect_once(run);
        drawn->disconnect();
        return false;
      },
      true);
  return *drawn;
}

}  // namespace tovra
