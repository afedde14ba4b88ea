// A stand-in app library for tests of the engine and the runner. Load it by pointing TOVRA_APP_LIBRARY
// at ${CMAKE_BINARY_DIR}/lib/libtovra_engine_test_app.so.
//
// It shows a label named "test-app-root" whose text is "argv:" and the entry-point arguments as a JSON
// array, prints the same line on stdout, and then follows these environment variables:
//   TOVRA_TEST_APP_FIRST_FRAME_DELAY_MS  delay before first_frame_ready(); "never" to withhold it
//   TOVRA_TEST_APP_CALLS                 comma-separated methods to call on "io.tovra/window" after the
//                                        first frame, each reply printed as "reply <method> <kind>"
//   TOVRA_TEST_APP_SHUTDOWN              unset: no shutdown handler; "answer": the handler prints
//                                        "shutdown requested", then "shutdown done" from an idle as it
//                                        calls done; "never": it prints "shutdown requested" only
// With calls to make it also ends the process with status 3 after 30 s, so a test never hangs. It listens
// for the links that later starts hand over, printing each as "link <address>".
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_host.h"
#include "engine/method_channel.h"

namespace {

tovra::MethodChannel* channel = nullptr;

void listenForLinks(const std::shared_ptr<tovra::BinaryMessenger>& messenger) {
  auto* links = new tovra::MethodChannel(messenger, "io.tovra/deep_links/links");
  links->set_method_call_handler([](const tovra::MethodCall& call, tovra::MethodResponder responder) {
    const auto* address = call.arguments.get_if<std::string>();
    if (call.method_name != "onLink" || !address) return responder.not_implemented();
    responder.success();
    std::printf("link %s\n", address->c_str());
    std::fflush(stdout);
  });
  auto* control = new tovra::MethodChannel(messenger, "io.tovra/deep_links");
  control->invoke_method("listen", tovra::EncodableValue(), [](tovra::MethodResponse) {});
}

void makeCalls() {
  const char* calls = g_getenv("TOVRA_TEST_APP_CALLS");
  if (!calls || !*calls) return;
  gchar** methods = g_strsplit(calls, ",", -1);
  for (gchar** m = methods; *m; ++m) {
    std::string method = *m;
    channel->invoke_method(method, tovra::EncodableValue(), [method](tovra::MethodResponse response) {
      std::printf("reply %s %s\n", method.c_str(), tovra::method_response_kind_name(response.kind));
      std::fflush(stdout);
    });
  }
  g_strfreev(methods);
}

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

void setShutdownHandler(tovra::EngineHost* host) {
  const char* mode = g_getenv("TOVRA_TEST_APP_SHUTDOWN");
  if (!mode || !*mode) return;
  const bool answers = std::string(mode) == "answer";
  host->set_shutdown_handler([answers](std::function<void()> done) {
    say("shutdown requested");
    if (!answers) return;
    auto* pending = new std::function<void()>(std::move(done));
    g_idle_add(
        [](gpointer data) -> gboolean {
          std::unique_ptr<std::function<void()>> done(static_cast<std::function<void()>*>(data));
          say("shutdown done");
          (*done)();
          return G_SOURCE_REMOVE;
        },
        pending);
  });
}

gboolean signalFirstFrame(gpointer data) {
  auto* host = static_cast<tovra::EngineHost*>(data);
  listenForLinks(host->messenger());  // the runner's plugins are registered by now
  host->first_frame_ready();
  makeCalls();
  return G_SOURCE_REMOVE;
}

}  // namespace

extern "C" void tovra_app_main(tovra::EngineHost* host, int argc, const char* const* argv) {
  nlohmann::json args = nlohmann::json::array();
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  std::string line = "argv:" + args.dump();
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);

  GtkWidget* label = gtk_label_new(line.c_str());
  gtk_widget_set_name(label, "test-app-root");
  host->set_root_widget(label);

  channel = new tovra::MethodChannel(host->messenger(), "io.tovra/window");
  setShutdownHandler(host);
  const char* calls = g_getenv("TOVRA_TEST_APP_CALLS");
  if (calls && *calls) g_timeout_add_seconds(30, [](gpointer) -> gboolean { std::exit(3); }, nullptr);

  const char* delay = g_getenv("TOVRA_TEST_APP_FIRST_FRAME_DELAY_MS");
  if (delay && std::string(delay) == "never") return;
  guint ms = delay ? guint(std::atoi(delay)) : 0;
  g_timeout_add(ms, signalFirstFrame, host);
}
