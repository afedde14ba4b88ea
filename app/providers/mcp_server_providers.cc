#include "app/providers/mcp_server_providers.h"

#include <glib.h>

#include "app/config/app_config.h"
#include "app/core/async/capture_failure.h"
#include "app/core/async/spawn.h"
#include "app/core/log/log_failure.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/mcp_server_enabled_notifier.h"
#include "app/providers/service_providers.h"
#include "app/services/mcp/agent_connector.h"
#include "app/services/mcp/login_shell_runner.h"
#include "app/services/mcp/mcp_http_server.h"
#include "app/services/mcp/mcp_task_server.h"

namespace tovra {
namespace {

constexpr const char* kTag = "Providers";

Task<void> startServer(std::shared_ptr<McpHttpServer> server) {
  std::exception_ptr failure = co_await captureFailure(server->start());
  if (failure) logFailure(kTag, "Failed to start MCP server", failure);
}

}  // namespace

const Provider<std::shared_ptr<McpHttpServer>> mcpServerProvider(
    [](Ref& ref) -> std::shared_ptr<McpHttpServer> {
      if (!ref.watch(mcpServerEnabledProvider)) return nullptr;
      // Read, not watched: a new task service must not rebuild the server.
      auto taskService = [ref] { return ref.read(taskServiceProvider); };
      auto changed = [ref] {
        if (ref.mounted()) ref.read(dashboardRefreshProvider.notifier()).triggerRefresh();
      };
      auto handler = std::make_shared<McpTaskServer>(std::move(taskService), std::move(changed));
      auto server = std::make_shared<McpHttpServer>(std::move(handler), AppConfig::initialize().mcpServerPort);
      spawn(startServer(server), kTag);
      ref.onDispose([server] { Task<void> stopped = server->stop(); });
      return server;
    },
    {.name = "mcpServerProvider"});

const Provider<std::shared_ptr<AgentConnector>> agentConnectorProvider(
    [](Ref&) { return std::make_shared<AgentConnector>(&runInLoginShell, AgentConnector::userHomeDirectory()); },
    {.name = "agentConnectorProvider"});

}  // namespace tovra
