// ResizableSidebar: a side panel of a given width with a 6-pixel drag handle on one edge.
//
// It never changes its width by itself: a drag reports the new width (clamped, see SidebarResizeDrag)
// to the callback, and the owner stores it and calls setWidth. The handle shows the horizontal-resize
// cursor, takes every pointer event in its area and is named after the handle key.
#pragma once

#include <functional>
#include <string>

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>

#include "app/services/shell/sidebar_resize_drag.h"

namespace tovra {

class ResizableSidebar : public Gtk::Box {
 public:
  ResizableSidebar(double width, double minWidth, double maxWidth, std::function<void(double)> onWidthChanged,
                   Gtk::Widget& child, ResizeHandleEdge handleEdge, const std::string& handleKey);

  double width() const { return _width; }
  void setWidth(double width);
  Gtk::Widget& handle() { return _handle; }

  static constexpr int kHandleWidth = 6;

 private:
  class Handle : public Gtk::EventBox {
   public:
    explicit Handle(ResizableSidebar& owner);

   protected:
    void on_realize() override;
    bool on_button_press_event(GdkEventButton* event) override;
    bool on_motion_notify_event(GdkEventMotion* event) override;
    bool on_button_release_event(GdkEventButton* event) override;
    bool on_enter_notify_event(GdkEventCrossing*) override { return true; }
    bool on_leave_notify_event(GdkEventCrossing*) override { return true; }
    bool on_scroll_event(GdkEventScroll*) override { return true; }

   private:
    ResizableSidebar& _owner;
    bool _dragging = false;
  };

  double _width;
  std::function<void(double)> _onWidthChanged;
  SidebarResizeDrag _drag;
  Handle _handle;
};

}  // namespace tovra
