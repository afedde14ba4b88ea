#include "app/services/settings/agent_connect_message.h"

#include "app/i18n/locale_settings.h"

namespace tovra {

std::string mcpServerNameFor(Environment environment) {
  return environment == Environment::prod ? "tovra" : "tovra-dev";
}

AgentConnectMessage agentConnectMessage(McpAgent agent, const AgentConnectResult& result, const std::string& serverName,
                                        const std::string& url) {
  const std::string name = mcpAgentDisplayName(agent);
  AgentConnectMessage message;
  switch (result.status) {
    case AgentConnectStatus::connected:
      message.variant = AppToastVariant::success;
      message.text = t().preferences.mcp_connect_success({.agent = name});
      message.duration = kToastDefaultDuration;
      break;
    case AgentConnectStatus::notInstalled:
      if (agent == McpAgent::claudeCode) {
        const std::string command = AgentConnector::claudeCodeAddCommand(serverName, url);
        message.text = t().preferences.mcp_connect_cli_missing({.command = command});
        message.copyCommand = command;
        message.duration = kCopyCommandToastDuration;
      } else {
        message.text = t().preferences.mcp_connect_not_installed({.agent = name});
      }
      break;
    case AgentConnectStatus::failed:
      message.text = t().preferences.mcp_connect_failed({.agent = name, .error = result.detail.value_or("")});
      break;
  }
  return message;
}

}  // namespace tovra
