// One HTTP request to the agent server, start to answer: the Host/Origin gate, the path and method, the
// body read as one JSON-RPC message, and the task server's answer (200 with JSON, 202 for a
// notification, 400 with a protocol error for an unreadable body, 500 when handling failed).
#pragma once

#include <memory>

#include "app/core/async/task.h"
#include "app/core/http/loopback_server.h"

namespace tovra {

class McpTaskServer;

// Bodies past this are refused (413) before they reach the handler.
inline constexpr std::size_t kMaxMcpBodyBytes = 1 << 20;

// `port` is the one the server listens on: the only one a Host may name.
Task<LoopbackResponse> answerMcpRequest(std::shared_ptr<McpTaskServer> handler, int port, LoopbackRequest request);

}  // namespace tovra
