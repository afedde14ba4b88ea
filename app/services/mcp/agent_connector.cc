#include "app/services/mcp/agent_connector.h"

#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/core/async/capture_failure.h"
#include "app/core/log/error_text.h"
#include "app/services/mcp/agent_config_edits.h"
#include "app/services/mcp/config_file_edit.h"

namespace tovra {
namespace {

// Fixed text: the name and the URL arrive as $1 and $2 only.
constexpr const char* kClaudeAddScript = "claude mcp add --scope user --transport http \"$1\" \"$2\"";

std::string trimmed(const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n\f\v");
  if (start == std::string::npos) return {};
  const std::size_t end = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(start, end - start + 1);
}

AgentConnectResult connected() { return AgentConnectResult{std::nullopt, AgentConnectStatus::connected}; }
AgentConnectResult notInstalled() { return AgentConnectResult{std::nullopt, AgentConnectStatus::notInstalled}; }

}  // namespace

const char* mcpAgentDisplayName(McpAgent agent) {
  switch (agent) {
    case McpAgent::claudeCode: return "Claude Code";
    case McpAgent::codex: return "Codex";
    case McpAgent::cursor: return "Cursor";
    case McpAgent::gemini: return "Gemini CLI";
  }
  return "";
}

AgentConnector::AgentConnector(CommandRunner runner, std::string userHome)
    : _runner(runner ? std::move(runner) : CommandRunner(&runInLoginShell)), _userHome(std::move(userHome)) {}

std::string AgentConnector::claudeCodeAddCommand(const std::string& serverName, const std::string& url) {
  return "claude mcp add --scope user --transport http " + serverName + " " + url;
}

Task<AgentConnectResult> AgentConnector::connect(McpAgent agent, std::string serverName, std::string url) {
  Captured<AgentConnectResult> outcome = co_await captureFailure(_connect(agent, std::move(serverName), std::move(url)));
  if (outcome.failure) co_return AgentConnectResult{errorText(outcome.failure), AgentConnectStatus::failed};
  co_return std::move(*outcome.value);
}

Task<AgentConnectResult> AgentConnector::_connect(McpAgent agent, std::string serverName, std::string url) {
  if (agent == McpAgent::claudeCode) co_return co_await _connectClaudeCode(std::move(serverName), std::move(url));
  // Never resolve the agents' directories against the working directory.
  if (_userHome.empty()) throw std::runtime_error("HOME is not set");
  if (agent == McpAgent::codex) co_return co_await _connectCodex(std::move(serverName), std::move(url));
  if (agent == McpAgent::cursor)
    co_return co_await _addJsonServer(".cursor", "mcp.json", std::move(serverName), "url", std::move(url));
  co_return co_await _addJsonServer(".gemini", "settings.json", std::move(serverName), "httpUrl", std::move(url));
}

Task<AgentConnectResult> AgentConnector::_connectClaudeCode(std::string serverName, std::string url) {
  std::vector<std::string> arguments = {std::move(serverName), std::move(url)};
  CommandOutput result = co_await _runner(kClaudeAddScript, std::move(arguments));
  const std::string output = trimmed(result.standardError + result.standardOutput);
  if (result.exitCode == 0) co_return connected();
  // The codes shells give for a command that does not exist.
  if (result.exitCode == 127 || result.exitCode == 9009)
    co_return AgentConnectResult{output, AgentConnectStatus::notInstalled};
  if (output.find("already exists") != std::string::npos) co_return connected();
  co_return AgentConnectResult{output, AgentConnectStatus::failed};
}

Task<AgentConnectResult> AgentConnector::_connectCodex(std::string serverName, std::string url) {
  const std::filesystem::path directory = std::filesystem::path(_userHome) / ".codex";
  if (!std::filesystem::is_directory(directory)) co_return notInstalled();
  ConfigChange change = [serverName, url](const std::optional<std::string>& current) {
    return codexConfigWithServer(current.value_or(""), serverName, url);
  };
  co_await editConfigFile(directory / "config.toml", std::move(change));
  co_return connected();
}

Task<AgentConnectResult> AgentConnector::_addJsonServer(std::string directoryName, std::string file,
                                                        std::string serverName, std::string entryKey, std::string url) {
  const std::filesystem::path directory = std::filesystem::path(_userHome) / directoryName;
  if (!std::filesystem::is_directory(directory)) co_return notInstalled();
  nlohmann::ordered_json entry = nlohmann::ordered_json::object();
  entry[entryKey] = url;
  ConfigChange change = [serverName, entry](const std::optional<std::string>& current) -> std::optional<std::string> {
    return jsonConfigWithServer(current.value_or(""), serverName, entry);
  };
  co_await editConfigFile(directory / file, std::move(change));
  co_return connected();
}

}  // namespace tovra
