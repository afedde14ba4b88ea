// Real pointer gestures through the X server (XTest), for the calendar's drag tests: press on a point
// of a widget, move in steps, and release, as a person's hand would.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include "tests/components/widget_finder.h"

namespace tovra::testing {

// A point of the widget (its own coordinates) on the screen.
inline std::pair<int, int> onScreen(Gtk::Widget& widget, int x, int y) {
  Gtk::Widget* top = widget.get_toplevel();
  int wx = 0, wy = 0, ox = 0, oy = 0;
  widget.translate_coordinates(*top, x, y, wx, wy);
  top->get_window()->get_origin(ox, oy);
  return {ox + wx, oy + wy};
}

inline void xdo(const std::string& args) {
  const std::string cmd = "xdotool " + args;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// Presses at (x, y) and moves by (dx, dy) in a few steps, keeping the button down; the app reads
// each step before the next, as it would from a hand.
inline void pressAndMove(int x, int y, int dx, int dy) {
  xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1");
  readServerEvents();
  for (int step = 1; step <= 4; ++step) {
    xdo("mousemove " + std::to_string(x + dx * step / 4) + " " + std::to_string(y + dy * step / 4));
    readServerEvents();
  }
}

inline void release() {
  xdo("mouseup 1");
  readServerEvents();
}

}  // namespace tovra::testing
