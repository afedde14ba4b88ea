#include "app/components/widget_liveness.h"

#include <gtkmm/container.h>
#include <gtkmm/widget.h>

namespace tovra {

namespace {
struct AliveFlag {
  std::shared_ptr<bool> alive;
};
}  // namespace

WidgetLiveness::WidgetLiveness(Gtk::Widget& widget) : _widget(&widget), _alive(std::make_shared<bool>(true)) {
  // The flag outlives the widget; the widget's destruction clears it.
  g_object_weak_ref(
      G_OBJECT(widget.gobj()),
      [](gpointer data, GObject*) {
        auto* flag = static_cast<AliveFlag*>(data);
        *flag->alive = false;
        delete flag;
      },
      new AliveFlag{_alive});
  g_signal_connect_data(
      widget.gobj(), "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) { *static_cast<AliveFlag*>(data)->alive = false; }),
      new AliveFlag{_alive}, [](gpointer data, GClosure*) { delete static_cast<AliveFlag*>(data); }, GConnectFlags(0));
}

bool WidgetLiveness::mounted() const {
  if (!*_alive) return false;
  Gtk::Container* top = _widget->get_toplevel();
  return top && top->get_is_toplevel();
}

}  // namespace tovra
