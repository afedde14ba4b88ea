// Helpers for UI tests: find widgets by their names, and let the main loop run.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtk/gtk.h>
#include <gtkmm/container.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include "app/core/async/main_loop.h"

namespace tovra::testing {

inline void collectByName(GtkWidget* widget, const std::string& name, std::vector<GtkWidget*>& out) {
  if (name == gtk_widget_get_name(widget)) out.push_back(widget);
  if (!GTK_IS_CONTAINER(widget)) return;
  struct Ctx {
    const std::string* name;
    std::vector<GtkWidget*>* out;
  } ctx{&name, &out};
  // forall: internal children too (a dialog's buttons)
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer data) {
        auto* c = static_cast<Ctx*>(data);
        collectByName(child, *c->name, *c->out);
      },
      &ctx);
}

inline std::vector<Gtk::Widget*> findAllByName(Gtk::Widget& root, const std::string& name) {
  std::vector<GtkWidget*> found;
  collectByName(root.gobj(), name, found);
  std::vector<Gtk::Widget*> out;
  for (GtkWidget* w : found) out.push_back(Glib::wrap(w));
  return out;
}

inline Gtk::Widget* findByName(Gtk::Widget& root, const std::string& name) {
  auto all = findAllByName(root, name);
  return all.empty() ? nullptr : all.front();
}

// Searches every toplevel window (dialogs included).
inline Gtk::Widget* findInAnyWindow(const std::string& name) {
  for (Gtk::Window* window : Gtk::Window::list_toplevels())
    if (auto* w = findByName(*window, name)) return w;
  return nullptr;
}

inline void pump() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Runs the loop until `done` holds or the wall-clock timeout passes (for the X server's round trips).
inline bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    pump();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pump();
  return done();
}

// Lets the screen catch up with what it was given: runs the loop until no outside work is in flight and
// every shown window has laid out and painted a frame since, and what that frame started has run, at
// most `timeout`. Timers of a virtual scheduler are not fired.
inline bool pumpUntilSettled(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  auto pastEnd = [&] { return std::chrono::steady_clock::now() >= end; };
  while (!pastEnd()) {
    pump();
    if (PendingWork::inFlight() > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    // A frame runs the layout of whatever was built, and of what that layout built in turn.
    struct Frame {
      GdkWindow* window;
      GdkFrameClock* clock;
      gulong handler;
      bool painted = false;
    };
    std::vector<std::unique_ptr<Frame>> frames;
    for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
      GdkWindow* gdk = window->get_mapped() && window->get_window() ? window->get_window()->gobj() : nullptr;
      GdkFrameClock* clock = gdk ? gdk_window_get_frame_clock(gdk) : nullptr;
      if (!clock) continue;
      auto frame = std::make_unique<Frame>(Frame{GDK_WINDOW(g_object_ref(gdk)), GDK_FRAME_CLOCK(g_object_ref(clock)), 0});
      frame->handler = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                                          static_cast<Frame*>(data)->painted = true;
                                        }),
                                        frame.get());
      gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
      frames.push_back(std::move(frame));
    }
    auto allPainted = [&] {
      for (const auto& frame : frames)  // a window hidden or gone meanwhile paints no more
        if (!frame->painted && gdk_window_is_viewable(frame->window)) return false;
      return true;
    };
    while (!allPainted() && !pastEnd()) {
      if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (const auto& frame : frames) {
      g_signal_handler_disconnect(frame->clock, frame->handler);
      g_object_unref(frame->clock);
      g_object_unref(frame->window);
    }
    // What the layout started; a frame of an animation that follows is not waited for.
    pump();
    if (PendingWork::inFlight() == 0) return true;
  }
  pump();
  return false;
}

// Lets the app read every event the X server holds for it so far (such as those another client like
// xdotool made): a round trip to the server, then the loop until the screen settles.
inline bool readServerEvents() {
  gdk_display_sync(gdk_display_get_default());
  return pumpUntilSettled();
}

// Shows the window and waits until the window manager has placed and focused it and it is laid out,
// so screen positions read now stay true.
inline void showAndWait(Gtk::Window& window) {
  window.show_all();
  pumpUntil([&] { return window.get_mapped() && window.get_window() && window.get_window()->is_viewable(); });
  pumpUntil([&] { return window.is_active(); }, std::chrono::seconds(2));
  int lastX = -1, lastY = -1, steady = 0;
  pumpUntil([&] {
    int x = 0, y = 0;
    window.get_window()->get_origin(x, y);
    steady = (x == lastX && y == lastY) ? steady + 1 : 0;
    lastX = x;
    lastY = y;
    return steady >= 5;
  });
  pump();
}

}  // namespace tovra::testing
