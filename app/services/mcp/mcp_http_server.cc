#include "app/services/mcp/mcp_http_server.h"

#include <exception>
#include <utility>
#include <vector>

#include "app/core/async/capture_failure.h"
#include "app/core/async/completer.h"
#include "app/core/async/main_loop.h"
#include "app/core/http/loopback_server.h"
#include "app/core/log/app_logger.h"
#include "app/services/mcp/mcp_request_handler.h"

namespace tovra {

struct McpHttpServer::StartOperation {
  McpHttpServer* owner = nullptr;  // cleared when the server lets go of this start
  bool settled = false;
  std::exception_ptr failure;
  std::vector<Completer<void>> waiting;

  void settle(std::exception_ptr outcome) {
    settled = true;
    failure = std::move(outcome);
    for (Completer<void>& waiter : waiting) {
      if (failure)
        waiter.completeError(failure);
      else
        waiter.complete();
    }
    waiting.clear();
  }
};

namespace {

Task<void> stopped() { co_return; }

Task<void> awaitStart(std::shared_ptr<McpHttpServer::StartOperation> operation) {
  if (!operation->settled) {
    Completer<void> done;
    operation->waiting.push_back(done);
    co_await done.future();
    co_return;
  }
  if (operation->failure) std::rethrow_exception(operation->failure);
}

}  // namespace

McpHttpServer::McpHttpServer(std::shared_ptr<McpTaskServer> handler, int port)
    : _handler(std::move(handler)), _port(port) {}

McpHttpServer::~McpHttpServer() {
  if (_start) _start->owner = nullptr;
  if (_listener) _listener->stop();
}

std::string McpHttpServer::endpointUrl(int port) { return "http://127.0.0.1:" + std::to_string(port) + "/mcp"; }
std::string McpHttpServer::endpointUrl() const { return endpointUrl(port()); }
int McpHttpServer::port() const { return _listener ? _listener->port() : _port; }

McpHttpServer::State McpHttpServer::state() const {
  if (!_start) return State::stopped;
  if (_listener) return State::listening;
  return _start->settled ? State::failed : State::binding;
}

Task<void> McpHttpServer::start() {
  if (!_start) {
    _start = std::make_shared<StartOperation>();
    _start->owner = this;
    std::weak_ptr<StartOperation> pending = _start;
    postToMain([pending] {
      if (std::shared_ptr<StartOperation> operation = pending.lock()) {
        if (operation->owner)
          operation->owner->_bind(operation);
        else
          operation->settle(nullptr);  // stopped before the bind: nothing to listen on
      }
    });
  }
  return awaitStart(_start);
}

void McpHttpServer::_bind(std::shared_ptr<StartOperation> operation) {
  std::exception_ptr failure;
  try {
    auto listener = std::make_unique<LoopbackServer>(LoopbackServer::Options{.port = _port, .maxRequestBytes = kMaxMcpBodyBytes});
    const int bound = listener->port();
    listener->handleAsync("/", [handler = _handler, bound](LoopbackRequest request) {
      return answerMcpRequest(handler, bound, std::move(request));
    });
    _listener = std::move(listener);
    AppLogger::info("McpHttpServer", "MCP server listening on " + endpointUrl(bound));
  } catch (...) {
    failure = std::current_exception();
  }
  operation->settle(failure);
}

// The work is done before the task is handed back, so a caller that does not await it (a disposal
// callback) still stops the server.
Task<void> McpHttpServer::stop() {
  if (_start) {
    _start->owner = nullptr;
    _start.reset();
  }
  std::unique_ptr<LoopbackServer> listener = std::move(_listener);
  if (listener) listener->stop();
  return stopped();
}

}  // namespace tovra
