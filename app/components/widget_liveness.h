// WidgetLiveness: whether a widget still exists and sits in a window — what asynchronous work asks
// after each wait before it touches the widget again (the widget may be gone by then).
#pragma once

#include <memory>

namespace Gtk {
class Widget;
}

namespace tovra {

class WidgetLiveness {
 public:
  explicit WidgetLiveness(Gtk::Widget& widget);

  // The widget exists and is inside a toplevel window.
  bool mounted() const;
  // The widget, or nullptr once it is destroyed.
  Gtk::Widget* widget() const { return *_alive ? _widget : nullptr; }

 private:
  Gtk::Widget* _widget;
  std::shared_ptr<bool> _alive;
};

}  // namespace tovra
