// tovra-mcp-serve [--port N]
//
// Serves the agent server's endpoint (the same HTTP server and task tools as the app) over a task store
// in a temporary directory that is removed on exit; nobody is signed in and nothing is uploaded. Port 0
// picks a free port; the first line of output, "MCP endpoint http://127.0.0.1:<port>/mcp", tells which.
// Runs until SIGINT or SIGTERM.
#include <glib-unix.h>
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/config/app_config.h"
#include "app/core/async/run_until_complete.h"
#include "app/platform/credentials/credential_store.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/mcp/mcp_http_server.h"
#include "app/services/mcp/mcp_task_server.h"
#include "app/services/tasks/task_service.h"
#include "app/store/app_repository.h"
#include "app/store/data_storage_preference.h"

namespace {

using namespace tovra;

void usage(FILE* out) { std::fprintf(out, "usage: tovra-mcp-serve [--port N]\n"); }

gboolean quit(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

// Nobody signs in here, so nothing secret is ever kept; the store only has to exist.
class MemoryCredentialStore final : public CredentialStore {
 public:
  Task<std::optional<std::string>> read(std::string key) override {
    auto found = _values.find(key);
    co_return found == _values.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
  Task<void> write(std::string key, std::string value) override {
    _values[std::move(key)] = std::move(value);
    co_return;
  }
  Task<void> remove(std::string key) override {
    _values.erase(key);
    co_return;
  }

 private:
  std::map<std::string, std::string> _values;
};

class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tovra-mcp-serve-XXXXXX").string();
    if (!g_mkdtemp(pattern.data())) throw std::runtime_error("Could not create a temporary directory");
    _path = pattern;
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  const std::filesystem::path& path() const { return _path; }

 private:
  std::filesystem::path _path;
};

int serve(int port) {
  TemporaryDirectory dir;
  MemoryCredentialStore credentials;
  std::unique_ptr<PreferencesStore> preferences = PreferencesStore::open(dir.path() / "preferences.json");
  DataPreferences::setCurrent(DataStoragePreference::offlineOnly);
  auto& environment = AppRepository::environment();
  environment.applicationSupportDirectoryProvider = [support = dir.path() / "support"] { return support; };
  environment.preferences = preferences.get();
  environment.credentials = &credentials;
  // Nothing is uploaded offline-only; the address only has to be well formed.
  runUntilComplete(AppRepository::configure("", kLocalDevelopmentBackendUrl));

  auto service = std::make_shared<TaskService>(AppRepository::sharedInstance(), [] { return std::optional<std::string>(); });
  auto handler = std::make_shared<McpTaskServer>([service] { return service; }, [] {});
  McpHttpServer server(handler, port);
  runUntilComplete(server.start());
  std::printf("MCP endpoint %s\n", server.endpointUrl().c_str());
  std::fflush(stdout);

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_unix_signal_add(SIGINT, quit, loop);
  g_unix_signal_add(SIGTERM, quit, loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  runUntilComplete(server.stop());
  runUntilComplete(AppRepository::resetForTesting());
  environment = {};
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int port = tovra::AppConfig::builtIn().mcpServerPort;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      try {
        port = std::stoi(argv[++i]);
      } catch (const std::exception&) {
        usage(stderr);
        return 2;
      }
    } else if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    } else {
      usage(stderr);
      return 2;
    }
  }
  try {
    return serve(port);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tovra-mcp-serve: %s\n", e.what());
    return 1;
  }
}
