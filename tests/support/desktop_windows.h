// DesktopWindows: top-level windows on the test's display, opened and driven as a person at the desktop
// would, through the window manager, on an X connection of its own. Waiting keeps the test's main loop
// running, so servers in the test process (the development backend) go on answering.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace tovra::testing {

class DesktopWindows {
 public:
  using WindowId = unsigned long;  // an X window

  DesktopWindows();
  ~DesktopWindows();  // destroys the windows it opened
  DesktopWindows(const DesktopWindows&) = delete;
  DesktopWindows& operator=(const DesktopWindows&) = delete;
  bool ok() const { return _display != nullptr; }

  // A small mapped window of the class `className` (instance: the same in lower case) and `title`.
  WindowId open(const char* className, const std::string& title);
  void setTitle(WindowId window, const std::string& title);

  // Asks the window manager to activate the window, as a pager would, and waits until it has.
  bool focus(WindowId window);
  // Asks the window manager to close the window, as its close button does (WM_DELETE_WINDOW to the
  // window's owner).
  void close(WindowId window);

  // The window of process `pid` that the window manager shows, once there is one (at most `seconds`).
  std::optional<WindowId> waitForWindowOf(int pid, int seconds = 60);
  // Whether the window manager shows the window now (a hidden window leaves its client list).
  bool isShown(WindowId window);
  // The window the window manager has made active (0: none).
  WindowId activeWindow();

 private:
  unsigned long atom(const char* name);
  // A client message about `window` to the root window, where the window manager takes it.
  void askWindowManager(WindowId window, const char* message, long first, long second);
  std::vector<WindowId> clientList();

  _XDisplay* _display;
  std::vector<WindowId> _windows;
};

}  // namespace tovra::testing
