// McpHttpServer: the local agent server's HTTP face. One JSON-RPC message per POST to
// http://127.0.0.1:<port>/mcp goes to the McpTaskServer and its answer comes back as JSON (202 and no
// body for a notification). It listens on 127.0.0.1 only and answers only requests whose Host is a
// loopback name on its port and whose Origin, when sent, is loopback (see mcp_request_guard.h).
//
// States: stopped, binding, listening, failed. start() binds at the loop's next turn; calls while a
// start is held share its outcome, so a failed start stays failed until stop(). stop() forgets the
// start and closes the listener with its connections; a stop during binding means the bind never
// happens. Requests are handled as they come and may interleave. UI thread only.
#pragma once

#include <memory>
#include <string>

#include "app/core/async/task.h"

namespace tovra {

class LoopbackServer;
class McpTaskServer;

class McpHttpServer {
 public:
  enum class State { stopped, binding, listening, failed };

  // `port` 0 picks a free port when binding (tools and tests).
  McpHttpServer(std::shared_ptr<McpTaskServer> handler, int port);
  ~McpHttpServer();
  McpHttpServer(const McpHttpServer&) = delete;
  McpHttpServer& operator=(const McpHttpServer&) = delete;

  // Begins binding at once, awaited or not. The task completes once listening (or once stopped during
  // the bind) and fails with the bind error.
  Task<void> start();
  // Done when it returns; the task is there for callers that await it.
  Task<void> stop();

  State state() const;
  // The bound port while listening, else the configured one.
  int port() const;
  // "http://127.0.0.1:<port>/mcp".
  std::string endpointUrl() const;
  static std::string endpointUrl(int port);

  struct StartOperation;

 private:
  void _bind(std::shared_ptr<StartOperation> operation);

  std::shared_ptr<McpTaskServer> _handler;
  int _port;
  std::shared_ptr<StartOperation> _start;
  std::unique_ptr<LoopbackServer> _listener;
};

}  // namespace tovra
