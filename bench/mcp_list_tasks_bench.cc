// tools/call list_tasks through the agent server's HTTP endpoint, one connection a request (the server
// closes each after its answer) from a client on its own thread, with 500 tasks in the store (ten a day).
// Target: at least 5,000 requests a second. Ping the same way shows the share of the transport.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <glib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/core/async/run_until_complete.h"
#include "app/core/log/app_logger.h"
#include "app/models/task.h"
#include "app/platform/credentials/credential_store.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/mcp/mcp_http_server.h"
#include "app/services/mcp/mcp_task_server.h"
#include "app/services/tasks/task_service.h"
#include "app/store/app_repository.h"
#include "app/store/data_storage_preference.h"
#include "bench/bench_repository.h"

namespace {

using namespace tovra;

struct World : bench::BenchRepository {
  std::unique_ptr<McpHttpServer> server;
};

World& world() {
  static World* w = [] {
    auto* made = new World();
    bench::openBenchRepository(*made, "mcp");
    for (int i = 0; i < 500; ++i) {
      const DateTime start = DateTime::local(2025, 6, 1 + i / 10, 8 + i % 10);
      models::Task task{.id = "task-" + std::to_string(i), .title = "Task " + std::to_string(i), .status = "scheduled",
                        .scheduledStart = start, .scheduledEnd = start + std::chrono::minutes(45)};
      runUntilComplete(AppRepository::instance().upsert(std::move(task)));
    }
    auto service = std::make_shared<TaskService>(AppRepository::sharedInstance(), [] { return std::optional<std::string>(); });
    auto handler = std::make_shared<McpTaskServer>([service] { return service; }, [] {});
    made->server = std::make_unique<McpHttpServer>(handler, 0);
    runUntilComplete(made->server->start());
    return made;
  }();
  return *w;
}

// One connection; an exchange sends the request and reads one whole answer.
class LoopbackClient {
 public:
  explicit LoopbackClient(int port) : _fd(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) std::abort();
  }
  ~LoopbackClient() { ::close(_fd); }

  bool exchange(const std::string& request) {
    if (::send(_fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return false;
    std::size_t headerEnd;
    while ((headerEnd = _buffer.find("\r\n\r\n")) == std::string::npos)
      if (!_fill()) return false;
    const std::size_t lengthAt = _buffer.find("Content-Length: ");
    if (lengthAt == std::string::npos || lengthAt > headerEnd) return false;
    const std::size_t total = headerEnd + 4 + std::stoul(_buffer.substr(lengthAt + 16));
    while (_buffer.size() < total)
      if (!_fill()) return false;
    const bool ok = _buffer.compare(9, 3, "200") == 0;
    _buffer.erase(0, total);
    return ok;
  }

 private:
  bool _fill() {
    char chunk[65536];
    const ssize_t n = ::recv(_fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    _buffer.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
  int _fd;
  std::string _buffer;
};

// One request per iteration from the client thread; the UI thread serves while it waits.
void exchangeEachIteration(benchmark::State& state, const std::string& body) {
  World& w = world();
  const int port = w.server->port();
  const std::string request = "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\n\r\n" + body;

  std::mutex lock;
  std::condition_variable wake;
  bool go = false;
  bool quit = false;
  std::atomic<bool> done{false};
  std::atomic<bool> failed{false};
  std::thread client([&] {
    while (true) {
      std::unique_lock<std::mutex> guard(lock);
      wake.wait(guard, [&] { return go || quit; });
      if (quit) return;
      go = false;
      guard.unlock();
      if (!LoopbackClient(port).exchange(request)) failed = true;
      done = true;
      g_main_context_wakeup(nullptr);
    }
  });
  for (auto _ : state) {
    done = false;
    {
      std::lock_guard<std::mutex> guard(lock);
      go = true;
    }
    wake.notify_one();
    while (!done) g_main_context_iteration(nullptr, TRUE);
  }
  {
    std::lock_guard<std::mutex> guard(lock);
    quit = true;
  }
  wake.notify_one();
  client.join();
  if (failed) state.SkipWithError("a request was not answered 200");
  state.SetItemsProcessed(state.iterations());
}

void BM_ListTasksOverLoopback(benchmark::State& state) {
  exchangeEachIteration(
      state, R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_tasks","arguments":{"date":"2025-06-20"}}})");
}
BENCHMARK(BM_ListTasksOverLoopback)->UseRealTime();

// The same round trip without the task store: what the transport and the protocol cost alone.
void BM_PingOverLoopback(benchmark::State& state) {
  exchangeEachIteration(state, R"({"jsonrpc":"2.0","id":1,"method":"ping"})");
}
BENCHMARK(BM_PingOverLoopback)->UseRealTime();

}  // namespace
