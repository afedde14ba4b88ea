// Latency of one "getActiveWindow" probe for a non-browser window (no accessibility walk), including
// the probe's own X connection. Needs a display; run without a window manager so that nothing else
// changes the active window:
//   xvfb-run -a build/bench/probe_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only
// The browser case needs Chromium, a window manager and the accessibility bus: run it in the test session,
//   scripts/test-session.sh build/bench/probe_bench --benchmark_filter=Browser
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/method_channel.h"
#include "runner/active_window_probe.h"
#include "runner/window_channel.h"

namespace {

// A window that looks like an editor's, made the active one.
class ActiveEditorWindow {
 public:
  ActiveEditorWindow() {
    // Right after a run of a thousand probes the server may still be dropping their connections.
    for (int attempt = 0; attempt < 50 && !_display; ++attempt) {
      _display = XOpenDisplay(nullptr);
      if (!_display) usleep(20000);
    }
    if (!_display) return;
    Window root = DefaultRootWindow(_display);
    _window = XCreateSimpleWindow(_display, root, 0, 0, 100, 100, 0, 0, 0);
    const char* title = "notes.txt — ~/projects/tovra";
    XChangeProperty(_display, _window, XInternAtom(_display, "_NET_WM_NAME", False),
                    XInternAtom(_display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title), int(std::strlen(title)));
    XClassHint hint{const_cast<char*>("bench-editor"), const_cast<char*>("Bench-editor")};
    XSetClassHint(_display, _window, &hint);
    long id = long(_window);
    XChangeProperty(_display, root, XInternAtom(_display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&id), 1);
    XSync(_display, False);
  }
  ~ActiveEditorWindow() {
    if (_display) XCloseDisplay(_display);
  }
  bool ok() const { return _display != nullptr; }

 private:
  Display* _display = nullptr;
  Window _window = 0;
};

void BM_ProbeNonBrowserWindow(benchmark::State& state) {
  ActiveEditorWindow window;
  if (!window.ok()) {
    state.SkipWithError("no display");
    return;
  }
  int64_t failed = 0;
  for (auto _ : state) {
    ProbeReply reply = probe_active_window();
    failed += !reply.ok;
    benchmark::DoNotOptimize(reply);
  }
  state.counters["failed"] = double(failed);
}
BENCHMARK(BM_ProbeNonBrowserWindow)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// The same through the window channel, as the app library calls it: codec both ways included.
void BM_GetActiveWindowOverChannel(benchmark::State& state) {
  ActiveEditorWindow window;
  if (!window.ok()) {
    state.SkipWithError("no display");
    return;
  }
  auto messenger = std::make_shared<tovra::BinaryMessenger>();
  tovra::MethodChannel handler(messenger, kWindowChannelName);
  window_channel_install_handler(&handler, nullptr);
  tovra::MethodChannel caller(messenger, kWindowChannelName);
  int64_t failed = 0;
  for (auto _ : state) {
    bool ok = false;
    caller.invoke_method("getActiveWindow", {}, [&ok](tovra::MethodResponse r) { ok = r.ok(); });
    failed += !ok;
  }
  state.counters["failed"] = double(failed);
}
BENCHMARK(BM_GetActiveWindowOverChannel)->Unit(benchmark::kMicrosecond)->Iterations(1000);

}  // namespace

namespace {

// Chromium showing a local page, with a throw-away HOME and profile, its window made the active one
// through the window manager.
class ChromiumOnLocalPage {
 public:
  ChromiumOnLocalPage() {
    gchar* path = g_find_program_in_path("chromium");
    if (!path) return;
    _dir = g_dir_make_tmp("tovra-bench-XXXXXX", nullptr);
    std::string page = std::string(_dir) + "/page.html";
    std::ofstream(page) << "<!doctype html><title>Bench page</title><input value=\"field\">\n";
    std::string profile = std::string("--user-data-dir=") + _dir + "/profile";
    std::string url = "file://" + page;
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(
        GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
    g_subprocess_launcher_setenv(launcher, "HOME", _dir, TRUE);
    g_subprocess_launcher_setenv(launcher, "ACCESSIBILITY_ENABLED", "1", TRUE);
    _browser = g_subprocess_launcher_spawn(launcher, nullptr, path, profile.c_str(), "--no-first-run",
                                           "--no-default-browser-check", "--no-sandbox", "--disable-gpu",
                                           "--password-store=basic", "--force-renderer-accessibility",
                                           url.c_str(), nullptr);
    g_object_unref(launcher);
    g_free(path);
    _display = XOpenDisplay(nullptr);
    if (!_browser || !_display) return;
    long pid = std::atol(g_subprocess_get_identifier(_browser));
    for (int attempt = 0; attempt < 1200 && !_window; ++attempt) {
      _window = windowOf(pid);
      if (!_window) usleep(100000);
    }
  }
  ~ChromiumOnLocalPage() {
    if (_browser) {
      g_subprocess_force_exit(_browser);
      g_subprocess_wait(_browser, nullptr, nullptr);
      g_object_unref(_browser);
    }
    if (_display) XCloseDisplay(_display);
    if (_dir) {
      std::string command = std::string("rm -rf '") + _dir + "'";
      if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", _dir);
      g_free(_dir);
    }
  }
  bool started() const { return _window != 0; }

  // Asks the window manager to activate the window, as a pager would.
  void activate() {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = _window;
    event.xclient.message_type = XInternAtom(_display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    XSendEvent(_display, DefaultRootWindow(_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSync(_display, False);
  }

 private:
  Window windowOf(long pid) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(_display, DefaultRootWindow(_display), XInternAtom(_display, "_NET_CLIENT_LIST", False),
                           0, 1024, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data) {
      for (unsigned long i = 0; i < count && !found; ++i) {
        Window w = reinterpret_cast<unsigned long*>(data)[i];
        unsigned char* pidData = nullptr;
        unsigned long pidCount = 0;
        if (XGetWindowProperty(_display, w, XInternAtom(_display, "_NET_WM_PID", False), 0, 1, False,
                               XA_CARDINAL, &type, &format, &pidCount, &after, &pidData) == Success &&
            pidData && pidCount == 1 && long(reinterpret_cast<unsigned long*>(pidData)[0]) == pid)
          found = w;
        if (pidData) XFree(pidData);
      }
      XFree(data);
    }
    return found;
  }

  gchar* _dir = nullptr;
  GSubprocess* _browser = nullptr;
  Display* _display = nullptr;
  Window _window = 0;
};

struct TimedReply {
  double wallMs = 0;
  double callMs = 0;         // the handler's own part: the X11 probe, before the call returns
  double longestTurnMs = 0;  // the longest loop turn after it, without its sleep in poll()
  bool hasUrl = false;
  double stallMs() const { return std::max(callMs, longestTurnMs); }
};

// Time the main loop spent waiting in poll(), so that a turn's own work is its length minus that.
gint64 gPolledMicros = 0;
gint timedPoll(GPollFD* fds, guint count, gint timeout) {
  const gint64 start = g_get_monotonic_time();
  gint ready = g_poll(fds, count, timeout);
  gPolledMicros += g_get_monotonic_time() - start;
  return ready;
}

// One call over the channel, the main loop turned until the reply is in. The loop sleeps in poll() as
// the application's does; the stall is a turn's length without that sleep.
TimedReply timedCall(tovra::MethodChannel& caller) {
  TimedReply timed;
  std::optional<tovra::MethodResponse> reply;
  GMainContext* context = g_main_context_default();
  GPollFunc previousPoll = g_main_context_get_poll_func(context);
  g_main_context_set_poll_func(context, timedPoll);
  const gint64 start = g_get_monotonic_time();
  caller.invoke_method("getActiveWindow", {}, [&reply](tovra::MethodResponse r) { reply = std::move(r); });
  timed.callMs = double(g_get_monotonic_time() - start) / 1000.0;
  gint64 longest = 0;
  while (!reply) {
    const gint64 turn = g_get_monotonic_time();
    gPolledMicros = 0;
    g_main_context_iteration(context, TRUE);
    longest = std::max(longest, g_get_monotonic_time() - turn - gPolledMicros);
  }
  timed.wallMs = double(g_get_monotonic_time() - start) / 1000.0;
  g_main_context_set_poll_func(context, previousPoll);
  timed.longestTurnMs = double(longest) / 1000.0;
  timed.hasUrl = reply->ok() && reply->value.get<tovra::EncodableMap>().contains("url");
  return timed;
}

double maximum(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A browser sample as the app library takes it: the X11 part on the main thread, the accessibility walk
// in tovra-address-walker. Wall time is what the caller waits; the stall is what the window would feel.
void BM_GetActiveWindowBrowser(benchmark::State& state) {
  ChromiumOnLocalPage chromium;
  if (!chromium.started()) {
    state.SkipWithError("chromium not installed or showed no window");
    return;
  }
  auto messenger = std::make_shared<tovra::BinaryMessenger>();
  tovra::MethodChannel handler(messenger, kWindowChannelName);
  window_channel_install_handler(&handler, nullptr, {TOVRA_ADDRESS_WALKER});
  tovra::MethodChannel caller(messenger, kWindowChannelName);

  // The browser's accessible tree comes up some time after its window.
  bool ready = false;
  for (int attempt = 0; attempt < 240 && !ready; ++attempt) {
    chromium.activate();
    ready = timedCall(caller).hasUrl;
    if (!ready) usleep(250000);
  }
  if (!ready) {
    state.SkipWithError("the probe never read chromium's address bar");
    return;
  }

  std::vector<double> wall, calls, turns, stalls;
  int64_t withoutUrl = 0;
  for (auto _ : state) {
    TimedReply timed = timedCall(caller);
    wall.push_back(timed.wallMs);
    calls.push_back(timed.callMs);
    turns.push_back(timed.longestTurnMs);
    stalls.push_back(timed.stallMs());
    withoutUrl += !timed.hasUrl;
  }
  state.counters["reply_median_ms"] = median(wall);
  state.counters["call_median_ms"] = median(calls);
  state.counters["call_max_ms"] = maximum(calls);
  state.counters["turn_max_ms"] = maximum(turns);
  state.counters["stall_median_ms"] = median(stalls);
  state.counters["stall_max_ms"] = maximum(stalls);
  state.counters["without_url"] = double(withoutUrl);
}
BENCHMARK(BM_GetActiveWindowBrowser)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
