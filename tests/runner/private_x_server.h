// A throw-away X server (Xvfb, no window manager) for tests that must control the root window's
// properties and the input focus themselves.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gio/gio.h>
#include <unistd.h>

#include <string>
#include <vector>

class PrivateXServer {
 public:
  PrivateXServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_SILENCE);
    g_subprocess_launcher_take_fd(launcher, fds[1], 3);
    _server = g_subprocess_launcher_spawn(launcher, nullptr, "Xvfb", "-displayfd", "3", "-screen", "0",
                                          "640x480x24", "-nolisten", "tcp", nullptr);
    g_object_unref(launcher);
    std::string number;
    char c;
    while (_server && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    _name = ":" + number;
    _display = XOpenDisplay(_name.c_str());
  }

  ~PrivateXServer() {
    if (_display) XCloseDisplay(_display);
    if (_server) {
      g_subprocess_force_exit(_server);
      g_subprocess_wait(_server, nullptr, nullptr);
      g_object_unref(_server);
    }
  }

  bool ok() const { return _display != nullptr; }
  const std::string& name() const { return _name; }
  Display* display() const { return _display; }
  Window root() const { return DefaultRootWindow(_display); }

  Atom atom(const char* name) const { return XInternAtom(_display, name, False); }

  Window createWindow(bool mapped = true) {
    Window w = XCreateSimpleWindow(_display, root(), 0, 0, 100, 100, 0, 0, 0);
    if (mapped) XMapWindow(_display, w);
    XSync(_display, False);
    return w;
  }

  void setUtf8(Window w, const char* property, const std::string& value) {
    XChangeProperty(_display, w, atom(property), atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value.data()), int(value.size()));
  }
  // The classic name, as Latin-1 STRING.
  void setClassicName(Window w, const std::string& latin1) {
    XChangeProperty(_display, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()), int(latin1.size()));
  }
  void setClass(Window w, const char* instance, const char* className) {
    XClassHint hint{const_cast<char*>(instance), const_cast<char*>(className)};
    XSetClassHint(_display, w, &hint);
  }
  void setCardinal(Window w, const char* property, unsigned long value, int format = 32) {
    if (format == 32) {
      long v = long(value);
      XChangeProperty(_display, w, atom(property), XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&v), 1);
    } else {
      short v = short(value);
      XChangeProperty(_display, w, atom(property), XA_CARDINAL, 16, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&v), 1);
    }
  }
  // _NET_ACTIVE_WINDOW on the root, as a 32-bit WINDOW (or, to test the format check, 16-bit).
  void setActiveWindow(Window w, int format = 32) {
    if (format == 32) {
      long v = long(w);
      XChangeProperty(_display, root(), atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&v), 1);
    } else {
      short v = short(w);
      XChangeProperty(_display, root(), atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 16, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&v), 1);
    }
  }
  // _NET_SUPPORTED on the root, as a window manager announces the hints it keeps.
  void setSupported(const std::vector<const char*>& names) {
    std::vector<long> atoms;
    for (const char* name : names) atoms.push_back(long(atom(name)));
    XChangeProperty(_display, root(), atom("_NET_SUPPORTED"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(atoms.data()), int(atoms.size()));
  }
  void deleteActiveWindow() { XDeleteProperty(_display, root(), atom("_NET_ACTIVE_WINDOW")); }
  void focus(Window w) { XSetInputFocus(_display, w, RevertToNone, CurrentTime); }
  void sync() { XSync(_display, False); }

 private:
  GSubprocess* _server = nullptr;
  std::string _name;
  Display* _display = nullptr;
};
