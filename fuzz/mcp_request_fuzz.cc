// One request to the agent server on arbitrary bytes: the first byte picks the method, path, Host and
// Origin (mostly a well-formed agent request), the rest is the body, handled over a throwaway task store.
// One method choice takes the Origin from the body's first line instead, so its parsing is fuzzed too;
// another sends the body as text/plain, as a web page can without asking first.
// Only the statuses the endpoint documents may come back, never 500 (the task server never fails), and
// every JSON answer must parse.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/core/async/run_until_complete.h"
#include "app/core/log/app_logger.h"
#include "app/platform/credentials/credential_store.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/mcp/mcp_request_handler.h"
#include "app/services/mcp/mcp_task_server.h"
#include "app/services/tasks/task_service.h"
#include "app/store/app_repository.h"
#include "app/store/data_storage_preference.h"

namespace {

using namespace tovra;

constexpr int kPort = 8590;

class NoCredentials final : public CredentialStore {
 public:
  Task<std::optional<std::string>> read(std::string) override { co_return std::nullopt; }
  Task<void> write(std::string, std::string) override { co_return; }
  Task<void> remove(std::string) override { co_return; }
};

struct Store {
  std::filesystem::path dir;
  std::unique_ptr<PreferencesStore> preferences;
  NoCredentials credentials;
  std::shared_ptr<McpTaskServer> handler;
};

Store& store() {
  static Store* made = [] {
    AppLogger::setConsoleSink([](AppLogger::Level, const std::string&, const std::string*) {});
    auto* s = new Store();
    std::string pattern = (std::filesystem::temp_directory_path() / "tovra-mcp-fuzz-XXXXXX").string();
    s->dir = g_mkdtemp(pattern.data());
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(store().dir, ignored);
    });
    s->preferences = PreferencesStore::open(s->dir / "preferences.json");
    DataPreferences::setCurrent(DataStoragePreference::offlineOnly);
    auto& environment = AppRepository::environment();
    environment.applicationSupportDirectoryProvider = [support = s->dir / "support"] { return support; };
    environment.preferences = s->preferences.get();
    environment.credentials = &s->credentials;
    runUntilComplete(AppRepository::configure("fuzz-key", "http://127.0.0.1:9"));
    auto service = std::make_shared<TaskService>(AppRepository::sharedInstance(), [] { return std::optional<std::string>(); });
    s->handler = std::make_shared<McpTaskServer>([service] { return service; }, [] {});
    return s;
  }();
  return *made;
}

void require(bool condition) {
  if (!condition) std::abort();
}

LoopbackRequest requestFor(uint8_t shape, std::string body) {
  static const char* const kHosts[] = {"127.0.0.1:8590", "localhost:8590", "rebound.example:8590", nullptr};
  static const char* const kOrigins[] = {nullptr, "http://localhost:3000", "https://evil.example", "null"};
  LoopbackRequest request;
  request.method = (shape & 0x03) == 0x03 ? "GET" : "POST";
  request.headers.emplace_back("Content-Type", (shape & 0x03) == 0x01 ? "text/plain" : "application/json");
  request.path = ((shape >> 2) & 0x03) == 0x03 ? "/mcp/" : "/mcp";
  if (const char* host = kHosts[(shape >> 4) & 0x03]) request.headers.emplace_back("Host", host);
  if (const char* origin = kOrigins[(shape >> 6) & 0x03]) request.headers.emplace_back("Origin", origin);
  if ((shape & 0x03) == 0x02) {
    const std::size_t lineEnd = body.find('\n');
    std::erase_if(request.headers, [](const auto& header) { return header.first == "Origin"; });
    request.headers.emplace_back("Origin", body.substr(0, lineEnd));
    body = lineEnd == std::string::npos ? std::string() : body.substr(lineEnd + 1);
  }
  request.body = std::move(body);
  return request;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxMcpBodyBytes) return 0;
  Store& s = store();
  LoopbackRequest request = requestFor(data[0], std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  const LoopbackResponse response = runUntilComplete(answerMcpRequest(s.handler, kPort, std::move(request)));
  switch (response.status) {
    case 200:
    case 400:
      require(nlohmann::json::accept(response.body));
      break;
    case 202:
    case 403:
    case 404:
    case 405:
    case 415:
      require(response.body.empty());
      break;
    default:
      std::abort();
  }
  return 0;
}
