// What the AI settings page tells the user after registering the agent server with an AI agent: one
// toast per outcome. A missing Claude Code command-line tool gets the command to run by hand, with a
// "Copy command" action, for 10 seconds.
#pragma once

#include <optional>
#include <string>

#include "app/config/app_config.h"
#include "app/services/mcp/agent_connector.h"
#include "app/services/shell/toast_presenter.h"

namespace tovra {

struct AgentConnectMessage {
  AppToastVariant variant = AppToastVariant::error;
  std::string text;
  std::optional<std::string> copyCommand;  // the text the "Copy command" action puts on the clipboard
  Duration duration = kToastErrorDuration;
};

inline constexpr Duration kCopyCommandToastDuration = std::chrono::seconds(10);

// "tovra" in production, "tovra-dev" in every other environment.
std::string mcpServerNameFor(Environment environment);

AgentConnectMessage agentConnectMessage(McpAgent agent, const AgentConnectResult& result, const std::string& serverName,
                                        const std::string& url);

}  // namespace tovra
