// Latency of one "getActiveWindow" probe for a non-browser window (no accessibility walk), including
// the probe's own X connection. Needs a display; run without a window manager so that nothing else
// changes the active window:
//   xvfb-run -a build/bench/probe_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>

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
