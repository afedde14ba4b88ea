#include "tests/support/desktop_windows.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <functional>

// Last: Xlib's macros (None, Bool, Status...) must not reach the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tovra::testing {
namespace {

// Runs what the test's main loop has ready, then waits a little.
void pause() {
  for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
  g_usleep(10'000);
}

bool waitUntil(const std::function<bool()>& done, int seconds) {
  const gint64 deadline = g_get_monotonic_time() + gint64(seconds) * G_USEC_PER_SEC;
  while (g_get_monotonic_time() < deadline) {
    if (done()) return true;
    pause();
  }
  return done();
}

// One 32-bit item of a window property, or 0.
unsigned long cardinalOf(Display* display, Window window, Atom property, Atom type) {
  Atom actualType;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  unsigned long value = 0;
  if (XGetWindowProperty(display, window, property, 0, 1, False, type, &actualType, &format, &count, &after, &data) ==
          Success &&
      data && count == 1 && format == 32)
    value = *reinterpret_cast<unsigned long*>(data);
  if (data) XFree(data);
  return value;
}

// Errors about windows that went away meanwhile are expected here.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

DesktopWindows::DesktopWindows() : _display(XOpenDisplay(nullptr)) {}

DesktopWindows::~DesktopWindows() {
  if (!_display) return;
  for (WindowId w : _windows) XDestroyWindow(_display, w);
  XCloseDisplay(_display);
}

unsigned long DesktopWindows::atom(const char* name) { return XInternAtom(_display, name, False); }

DesktopWindows::WindowId DesktopWindows::open(const char* className, const std::string& title) {
  Window w = XCreateSimpleWindow(_display, DefaultRootWindow(_display), 0, 0, 320, 200, 0, 0, 0);
  std::string instance = className;
  std::transform(instance.begin(), instance.end(), instance.begin(), [](unsigned char c) { return std::tolower(c); });
  XClassHint hint{instance.data(), const_cast<char*>(className)};
  XSetClassHint(_display, w, &hint);
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(_display, w, &hints);
  setTitle(w, title);
  XMapWindow(_display, w);
  XSync(_display, False);
  _windows.push_back(w);
  return w;
}

void DesktopWindows::setTitle(WindowId w, const std::string& title) {
  XChangeProperty(_display, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  XStoreName(_display, w, title.c_str());
  XSync(_display, False);
}

bool DesktopWindows::focus(WindowId w) {
  const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (g_get_monotonic_time() < deadline) {
    askWindowManager(w, "_NET_ACTIVE_WINDOW", 2 /* from a pager: always honoured */, CurrentTime);
    for (int i = 0; i < 20; ++i) {
      if (activeWindow() == w) return true;
      pause();
    }
  }
  return false;
}

void DesktopWindows::close(WindowId w) { askWindowManager(w, "_NET_CLOSE_WINDOW", CurrentTime, 2 /* from a pager */); }

void DesktopWindows::askWindowManager(WindowId w, const char* message, long first, long second) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = w;
  event.xclient.message_type = atom(message);
  event.xclient.format = 32;
  event.xclient.data.l[0] = first;
  event.xclient.data.l[1] = second;
  XSendEvent(_display, DefaultRootWindow(_display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(_display, False);
}

std::vector<DesktopWindows::WindowId> DesktopWindows::clientList() {
  std::vector<WindowId> windows;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(_display, DefaultRootWindow(_display), atom("_NET_CLIENT_LIST"), 0, 4096, False, XA_WINDOW,
                         &type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    auto* items = reinterpret_cast<unsigned long*>(data);
    windows.assign(items, items + count);
  }
  if (data) XFree(data);
  return windows;
}

std::optional<DesktopWindows::WindowId> DesktopWindows::waitForWindowOf(int pid, int seconds) {
  std::optional<WindowId> found;
  auto oldHandler = XSetErrorHandler(ignoreErrors);
  waitUntil(
      [&] {
        for (WindowId w : clientList())
          if (long(cardinalOf(_display, w, atom("_NET_WM_PID"), XA_CARDINAL)) == pid) found = w;
        return found.has_value();
      },
      seconds);
  XSync(_display, False);
  XSetErrorHandler(oldHandler);
  return found;
}

bool DesktopWindows::isShown(WindowId w) {
  const auto windows = clientList();
  return std::find(windows.begin(), windows.end(), w) != windows.end();
}

DesktopWindows::WindowId DesktopWindows::activeWindow() {
  return cardinalOf(_display, DefaultRootWindow(_display), atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
}

}  // namespace tovra::testing
