// The local agent server and the agent connector in the provider graph.
//
// mcpServerProvider: while the "mcp_server_enabled" switch is on, an McpHttpServer on the configured
// port over the task tools, started at once without waiting ("Failed to start MCP server" is logged
// when the bind fails, and nothing retries); stopped when the switch goes off or the graph goes away.
// Null while the switch is off. The tools read the task service at each call and raise the refresh
// counter after each change. The root view keeps it alive.
//
// agentConnectorProvider: one AgentConnector running tools in the login shell, with the user's home
// from HOME (empty when unset).
#pragma once

#include <memory>

#include "app/platform/state/provider.h"

namespace tovra {

class AgentConnector;
class McpHttpServer;

extern const Provider<std::shared_ptr<McpHttpServer>> mcpServerProvider;
extern const Provider<std::shared_ptr<AgentConnector>> agentConnectorProvider;

}  // namespace tovra
