// The probe against windows whose properties the test sets itself, on a private X server without a
// window manager. The probe tool runs in its own process, as the runner would, with the editor.desktop
// fixture as the only desktop entry.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runner/active_window_probe.h"
#include "tests/runner/private_x_server.h"
#include "tests/runner/probe_runner.h"
#include "tests/support/test_env.h"

namespace {

using Json = nlohmann::ordered_json;

Json windowReply(const std::string& title, const std::string& appName) {
  return Json{{"title", title}, {"appName", appName}, {"bundleId", "Unknown"}};
}

Json errorReply(const std::string& message) {
  return Json{{"error", {{"code", "UNAVAILABLE"}, {"message", message}}}};
}

class ActiveWindowProbe : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(_x.ok()) << "could not start Xvfb"; }

  ProbeRun probe() {
    _x.sync();
    return runProbeTool({{"DISPLAY", _x.name()},
                         {"XDG_DATA_DIRS", std::string(TOVRA_TEST_DATA_DIR) + "/runner"},
                         {"XDG_DATA_HOME", std::string(TOVRA_TEST_DATA_DIR) + "/runner/empty"}});
  }

  PrivateXServer _x;
};

TEST_F(ActiveWindowProbe, RepliesWhatTheActiveWindowCarries) {
  struct Case {
    const char* name;
    std::function<void(PrivateXServer&, Window)> setUp;
    Json want;
  };
  const std::string cutTitle = std::string(4095, 'a') + "\xc3\xa9";  // the cut falls inside "é"
  const Case cases[] = {
      {"_NET_WM_NAME wins over the classic name; class Editor resolves through editor.desktop",
       [](PrivateXServer& x, Window w) {
         x.setUtf8(w, "_NET_WM_NAME", "Über — notes.txt");
         x.setClassicName(w, "classic");
         x.setClass(w, "editor-instance", "Editor");
       },
       windowReply("Über — notes.txt", "Text Editor")},
      {"classic name only, converted from Latin-1; raw class without a desktop entry",
       [](PrivateXServer& x, Window w) {
         x.setClassicName(w, "Caf\xe9");
         x.setClass(w, "noentry", "NoEntryApp");
       },
       windowReply("Café", "NoEntryApp")},
      {"no name and no class hint", [](PrivateXServer&, Window) {}, windowReply("Unknown", "Unknown")},
      {"the app's own window without its desktop entry: the app's name, not its class",
       [](PrivateXServer& x, Window w) {
         x.setUtf8(w, "_NET_WM_NAME", "Tovra");
         x.setClass(w, "io.tovra", "Io.tovra");
       },
       windowReply("Tovra", "Tovra")},
      {"empty class: the instance name finds the entry",
       [](PrivateXServer& x, Window w) { x.setClass(w, "Editor", ""); }, windowReply("Unknown", "Text Editor")},
      {"empty class and no entry: the raw instance name",
       [](PrivateXServer& x, Window w) { x.setClass(w, "someinstance", ""); },
       windowReply("Unknown", "someinstance")},
      {"a terminal never carries url, whatever its title",
       [](PrivateXServer& x, Window w) {
         x.setUtf8(w, "_NET_WM_NAME", "https://github.com/ - Mozilla Firefox");
         x.setClass(w, "terminal", "Terminal");
       },
       windowReply("https://github.com/ - Mozilla Firefox", "Terminal")},
      {"a browser without a process id is not walked",
       [](PrivateXServer& x, Window w) { x.setClass(w, "fake-browser", "Fake-browser"); },
       windowReply("Unknown", "Fake-browser")},
      {"a browser whose process id is not 32-bit is not walked",
       [](PrivateXServer& x, Window w) {
         x.setClass(w, "fake-browser", "Fake-browser");
         x.setCardinal(w, "_NET_WM_PID", 4242, 16);
       },
       windowReply("Unknown", "Fake-browser")},
      {"invalid UTF-8 is replaced",
       [](PrivateXServer& x, Window w) { x.setUtf8(w, "_NET_WM_NAME", "ab\xff" "cd"); },
       windowReply("ab\xef\xbf\xbd" "cd", "Unknown")},
      {"a title is cut at 4096 bytes, a cut character replaced",
       [&cutTitle](PrivateXServer& x, Window w) { x.setUtf8(w, "_NET_WM_NAME", cutTitle); },
       windowReply(std::string(4095, 'a') + "\xef\xbf\xbd", "Unknown")},
  };
  for (const Case& c : cases) {
    Window w = _x.createWindow();
    c.setUp(_x, w);
    _x.setActiveWindow(w);
    ProbeRun run = probe();
    EXPECT_EQ(run.exitStatus, 0) << c.name;
    EXPECT_EQ(run.reply, c.want) << c.name;
  }
}

TEST_F(ActiveWindowProbe, FallsBackToTheInputFocus) {
  struct Case {
    const char* name;
    std::function<void(PrivateXServer&, Window active, Window focused)> setUp;
    Json want;
  };
  const Case cases[] = {
      {"no _NET_ACTIVE_WINDOW", [](PrivateXServer& x, Window, Window f) { x.deleteActiveWindow(); x.focus(f); },
       windowReply("focused", "Unknown")},
      {"_NET_ACTIVE_WINDOW is 0", [](PrivateXServer& x, Window, Window f) { x.setActiveWindow(0); x.focus(f); },
       windowReply("focused", "Unknown")},
      {"_NET_ACTIVE_WINDOW in 16-bit format is ignored",
       [](PrivateXServer& x, Window a, Window f) { x.setActiveWindow(a, 16); x.focus(f); },
       windowReply("focused", "Unknown")},
      {"focus PointerRoot is no window",
       [](PrivateXServer& x, Window, Window) { x.deleteActiveWindow(); x.focus(PointerRoot); },
       errorReply("No focused window")},
      {"no focus", [](PrivateXServer& x, Window, Window) { x.deleteActiveWindow(); x.focus(None); },
       errorReply("No focused window")},
  };
  for (const Case& c : cases) {
    Window active = _x.createWindow();
    _x.setUtf8(active, "_NET_WM_NAME", "active");
    Window focused = _x.createWindow();
    _x.setUtf8(focused, "_NET_WM_NAME", "focused");
    c.setUp(_x, active, focused);
    ProbeRun run = probe();
    EXPECT_EQ(run.reply, c.want) << c.name;
    EXPECT_EQ(run.exitStatus, c.want.contains("error") ? 2 : 0) << c.name;
  }
}

// A stale window id makes every read fail with BadWindow; that must not end the process.
TEST_F(ActiveWindowProbe, AStaleWindowIdCountsAsMissingValues) {
  Window gone = _x.createWindow();
  _x.setUtf8(gone, "_NET_WM_NAME", "closing");
  XDestroyWindow(_x.display(), gone);
  _x.setActiveWindow(gone);
  ProbeRun run = probe();
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.reply, windowReply("Unknown", "Unknown"));

  // The same inside a GTK process, where GDK's error handler is installed: the probe must hand the
  // process-wide handler back when it is done.
  XErrorHandler before = XSetErrorHandler(nullptr);
  XSetErrorHandler(before);
  std::string saved = g_getenv("DISPLAY");
  g_setenv("DISPLAY", _x.name().c_str(), TRUE);
  ProbeReply reply = probe_active_window();
  g_setenv("DISPLAY", saved.c_str(), TRUE);
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(reply.window, (tovra::EncodableMap{{"title", "Unknown"}, {"appName", "Unknown"}, {"bundleId", "Unknown"}}));
  XErrorHandler after = XSetErrorHandler(nullptr);
  XSetErrorHandler(after);
  EXPECT_EQ(after, before);
}

// The probes of one process share a connection, the atoms it has found and what the active window carried
// when last read: what changes between probes must still be seen, a failed read must not spoil the next
// probe, and another DISPLAY must be followed.
TEST_F(ActiveWindowProbe, ProbesInOneProcessSeeWhatChangedSinceTheLast) {
  PrivateXServer other;
  ASSERT_TRUE(other.ok()) << "could not start a second Xvfb";
  Window focused = _x.createWindow();
  _x.setUtf8(focused, "_NET_WM_NAME", "focused");
  _x.focus(focused);
  Window elsewhere = other.createWindow();
  other.setUtf8(elsewhere, "_NET_WM_NAME", "on the other server");
  other.setActiveWindow(elsewhere);
  other.sync();
  Window active = 0;
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* display;  // the DISPLAY of the probe: "" for the test's own server
    const char* title;  // none: no window is found
    const char* appName = "Unknown";
  };
  const Case cases[] = {
      {"no _NET_ACTIVE_WINDOW atom yet: the input focus", [] {}, "", "focused"},
      {"the atom created after the first probe is asked for again",
       [&] { active = _x.createWindow(); _x.setUtf8(active, "_NET_WM_NAME", "active"); _x.setActiveWindow(active); },
       "", "active"},
      {"a title changed since the last probe", [&] { _x.setUtf8(active, "_NET_WM_NAME", "renamed"); }, "",
       "renamed"},
      {"nothing changed since the last probe", [] {}, "", "renamed"},
      {"a class set on the same window", [&] { _x.setClass(active, "noentry", "NoEntryApp"); }, "", "renamed",
       "NoEntryApp"},
      {"another window active", [&] { _x.setActiveWindow(focused); }, "", "focused"},
      {"back to a window whose title changed meanwhile",
       [&] { _x.setUtf8(active, "_NET_WM_NAME", "back"); _x.setActiveWindow(active); }, "", "back", "NoEntryApp"},
      {"a window gone: its values count as missing", [&] { XDestroyWindow(_x.display(), active); }, "", "Unknown"},
      {"after a failed read the connection still serves",
       [&] { _x.setActiveWindow(focused); }, "", "focused"},
      {"another DISPLAY is followed", [] {}, "other", "on the other server"},
      {"and back again", [] {}, "", "focused"},
      // As XWayland shows it while a native Wayland window is in front: not the window described last.
      {"no active window and no focus", [&] { _x.setActiveWindow(0); _x.focus(None); }, "", nullptr},
      {"no manager announces the active window: 0 falls back to the input focus", [&] { _x.focus(focused); },
       "", "focused"},
      // As GNOME's compositor leaves it once the last window has closed: the focus on its placeholder.
      {"a manager announces the active window as 0: its nameless focus window is no application",
       [&] {
         _x.setSupported({"_NET_WM_NAME", "_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST"});
         _x.focus(_x.createWindow());
       },
       "", nullptr},
      {"a manager announces the active window and names one", [&] { _x.setActiveWindow(focused); }, "",
       "focused"},
  };
  XErrorHandler before = XSetErrorHandler(nullptr);
  XSetErrorHandler(before);
  for (const Case& c : cases) {
    c.change();
    _x.sync();
    // Scoped, so a failed assertion below still hands the test's DISPLAY back.
    const tovra::testing::ScopedEnv display("DISPLAY", std::string(c.display).empty() ? _x.name() : other.name());
    ProbeReply reply = probe_active_window();
    XErrorHandler after = XSetErrorHandler(nullptr);
    XSetErrorHandler(after);
    EXPECT_EQ(after, before) << c.name << ": the process-wide error handler was not handed back";
    if (!c.title) {
      EXPECT_FALSE(reply.ok) << c.name;
      EXPECT_EQ(reply.error_code, "UNAVAILABLE") << c.name;
      EXPECT_EQ(reply.error_message, "No focused window") << c.name;
      continue;
    }
    ASSERT_TRUE(reply.ok) << c.name << ": " << reply.error_message;
    const tovra::EncodableValue* title = reply.window.find("title");
    ASSERT_NE(title, nullptr) << c.name;
    EXPECT_EQ(title->get<std::string>(), c.title) << c.name;
    const tovra::EncodableValue* appName = reply.window.find("appName");
    ASSERT_NE(appName, nullptr) << c.name;
    EXPECT_EQ(appName->get<std::string>(), c.appName) << c.name;
  }
}

TEST(ActiveWindowProbeWithoutDisplay, SaysTheDisplayCannotBeOpened) {
  ProbeRun run = runProbeTool({{"DISPLAY", std::nullopt}});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.reply, errorReply("Could not open X display"));
}

TEST(BrowserNames, AreRecognisedByTheirMarkers) {
  struct Case { const char* appName; bool browser; };
  const Case cases[] = {
      {"Google Chrome", true}, {"Safari", true},  {"Firefox Web Browser", true}, {"Microsoft Edge", true},
      {"Web Browser", true},   {"GOOGLE-CHROME", true}, {"Text Editor", false},        {"Terminal", false},
      {"Unknown", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_browser_app_name(c.appName), c.browser) << c.appName;
}

}  // namespace
