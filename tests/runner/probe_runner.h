// Runs the tovra-probe tool with a chosen environment and reads its one line of JSON.
#pragma once

#include <gio/gio.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ProbeRun {
  int exitStatus = -1;
  nlohmann::ordered_json reply;
};

using ProbeEnv = std::vector<std::pair<std::string, std::optional<std::string>>>;

// `env` entries with no value are unset. With `serve`, the test's main loop keeps running while the probe
// runs, so that the probe can reach this process over the accessibility bus.
inline ProbeRun runProbeTool(const ProbeEnv& env, bool serve = false) {
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE);
  for (const auto& [name, value] : env) {
    if (value)
      g_subprocess_launcher_setenv(launcher, name.c_str(), value->c_str(), TRUE);
    else
      g_subprocess_launcher_unsetenv(launcher, name.c_str());
  }
  ProbeRun run;
  GError* error = nullptr;
  GSubprocess* probe = g_subprocess_launcher_spawn(launcher, &error, TOVRA_BINARY_DIR "/tovra-probe", nullptr);
  g_object_unref(launcher);
  if (!probe) {
    g_clear_error(&error);
    return run;
  }
  gchar* out = nullptr;
  bool done = false;
  if (serve) {
    struct Wait {
      gchar** out;
      GError** error;
      bool* done;
    } wait{&out, &error, &done};
    g_subprocess_communicate_utf8_async(
        probe, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* w = static_cast<Wait*>(data);
          g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, w->out, nullptr, w->error);
          *w->done = true;
        },
        &wait);
    while (!done) g_main_context_iteration(nullptr, TRUE);
  } else {
    g_subprocess_communicate_utf8(probe, nullptr, nullptr, &out, nullptr, &error);
  }
  if (!error) {
    run.exitStatus = g_subprocess_get_if_exited(probe) ? g_subprocess_get_exit_status(probe) : -1;
    run.reply = nlohmann::ordered_json::parse(out ? out : "", nullptr, false);
  }
  g_clear_error(&error);
  g_free(out);
  g_object_unref(probe);
  return run;
}
