#include "app/components/resizable_sidebar.h"

#include <cmath>
#include <utility>

#include <gdkmm/cursor.h>
#include <gdkmm/window.h>

#include "app/components/component_style.h"

namespace tovra {

namespace {
constexpr const char* kHandleCss = R"css(
.resize-handle { background-color: transparent; }
.resize-handle:hover { background-color: alpha(@tovra_primary, 0.25); }
)css";
}  // namespace

ResizableSidebar::ResizableSidebar(double width, double minWidth, double maxWidth,
                                   std::function<void(double)> onWidthChanged, Gtk::Widget& child,
                                   ResizeHandleEdge handleEdge, const std::string& handleKey)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0),
      _width(width),
      _onWidthChanged(std::move(onWidthChanged)),
      _drag(handleEdge, minWidth, maxWidth),
      _handle(*this) {
  installComponentStyle("resize-handle", kHandleCss);
  _handle.set_name(handleKey);
  child.set_hexpand(true);
  child.set_vexpand(true);
  if (handleEdge == ResizeHandleEdge::trailing) {
    pack_start(child, Gtk::PACK_EXPAND_WIDGET);
    pack_start(_handle, Gtk::PACK_SHRINK);
  } else {
    pack_start(_handle, Gtk::PACK_SHRINK);
    pack_start(child, Gtk::PACK_EXPAND_WIDGET);
  }
  set_hexpand(false);
  setWidth(width);
}

void ResizableSidebar::setWidth(double width) {
  _width = width;
  set_size_request(static_cast<int>(std::lround(width)), -1);
}

ResizableSidebar::Handle::Handle(ResizableSidebar& owner) : _owner(owner) {
  set_size_request(kHandleWidth, -1);
  set_vexpand(true);
  set_visible_window(false);
  set_above_child(true);
  get_style_context()->add_class("resize-handle");
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK | Gdk::ENTER_NOTIFY_MASK |
             Gdk::LEAVE_NOTIFY_MASK | Gdk::SCROLL_MASK);
}

void ResizableSidebar::Handle::on_realize() {
  Gtk::EventBox::on_realize();
  // The input window of an invisible event box is its event window; the cursor belongs there.
  auto display = get_display();
  GdkWindow* input = gtk_widget_get_window(GTK_WIDGET(gobj()));
  GList* children = gdk_window_peek_children(input);
  for (GList* c = children; c; c = c->next) {
    gpointer data = nullptr;
    gdk_window_get_user_data(GDK_WINDOW(c->data), &data);
    if (data == gobj()) gdk_window_set_cursor(GDK_WINDOW(c->data), Gdk::Cursor::create(display, "col-resize")->gobj());
  }
}

bool ResizableSidebar::Handle::on_button_press_event(GdkEventButton* event) {
  if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return true;
  _dragging = true;
  _owner._drag.start(_owner._width, event->x_root);
  return true;
}

bool ResizableSidebar::Handle::on_motion_notify_event(GdkEventMotion* event) {
  if (!_dragging) return true;
  const double width = _owner._drag.update(event->x_root);
  if (_owner._onWidthChanged) _owner._onWidthChanged(width);
  return true;
}

bool ResizableSidebar::Handle::on_button_release_event(GdkEventButton* event) {
  if (event->button == 1) _dragging = false;
  return true;
}

}  // namespace tovra
