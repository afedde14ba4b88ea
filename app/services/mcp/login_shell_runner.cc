#include "app/services/mcp/login_shell_runner.h"

#include <gio/gio.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "app/core/async/completer.h"
#include "app/core/async/main_loop.h"

namespace tovra {
namespace {

struct Run {
  Completer<CommandOutput> done;
  PendingWork pending;
};

std::string bytesText(GBytes* bytes) {
  if (!bytes) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  return data ? std::string(data, size) : std::string();
}

void onCommunicated(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Run> run(static_cast<Run*>(data));
  auto* process = G_SUBPROCESS(source);
  GBytes* out = nullptr;
  GBytes* err = nullptr;
  GError* error = nullptr;
  if (!g_subprocess_communicate_finish(process, result, &out, &err, &error)) {
    std::string message = error ? error->message : "The command could not be run";
    if (error) g_error_free(error);
    run->done.completeError(std::make_exception_ptr(std::runtime_error(message)));
  } else {
    CommandOutput output;
    output.exitCode = g_subprocess_get_if_exited(process) ? g_subprocess_get_exit_status(process) : -1;
    output.standardOutput = bytesText(out);
    output.standardError = bytesText(err);
    run->done.complete(std::move(output));
  }
  if (out) g_bytes_unref(out);
  if (err) g_bytes_unref(err);
  g_object_unref(process);
}

}  // namespace

Task<CommandOutput> runInLoginShell(std::string commandLine) {
  const char* shell = g_getenv("SHELL");
  std::vector<std::string> argv = {shell && *shell ? shell : "/bin/sh", "-lc", std::move(commandLine)};
  std::vector<const char*> pointers;
  for (const std::string& a : argv) pointers.push_back(a.c_str());
  pointers.push_back(nullptr);

  GError* error = nullptr;
  GSubprocess* process = g_subprocess_newv(
      pointers.data(), static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE),
      &error);
  if (!process) {
    std::string message = "Could not start " + argv[0] + ": " + (error ? error->message : "unknown error");
    if (error) g_error_free(error);
    throw std::runtime_error(message);
  }
  auto* run = new Run();
  Completer<CommandOutput> done = run->done;
  g_subprocess_communicate_async(process, nullptr, nullptr, &onCommunicated, run);
  co_return co_await done.future();
}

}  // namespace tovra
