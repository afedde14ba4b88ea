#include "app/services/mcp/agent_connector.h"

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/log/error_text.h"
#include "app/services/mcp/agent_config_edits.h"
#include "app/services/mcp/config_file_edit.h"

namespace tovra {
namespace {

bool isAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A letter or digit, then letters, digits, "-", "_" or ".": a word to every shell, never an option,
// and a plain key in the TOML and JSON files.
bool isServerName(std::string_view name) {
  if (name.empty() || name.size() > 64 || !isAsciiAlnum(name.front())) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return isAsciiAlnum(c) || c == '-' || c == '_' || c == '.'; });
}

// http(s)://host[:port][/path], the host a name or an IPv4 address, the path of plain characters: no
// user, query, fragment, quote, blank or escape.
bool isEndpointUrl(std::string_view url) {
  std::string_view rest;
  if (url.starts_with("http://"))
    rest = url.substr(7);
  else if (url.starts_with("https://"))
    rest = url.substr(8);
  else
    return false;
  const std::size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  const std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  const std::size_t colon = authority.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    authority = authority.substr(0, colon);
  }
  if (authority.empty() || !isAsciiAlnum(authority.front()) ||
      !std::all_of(authority.begin(), authority.end(), [](char c) { return isAsciiAlnum(c) || c == '-' || c == '.'; }))
    return false;
  return std::all_of(path.begin(), path.end(),
                     [](char c) { return isAsciiAlnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~'; });
}

std::string shellQuoted(const std::string& text) {
  gchar* quoted = g_shell_quote(text.c_str());
  std::string out(quoted);
  g_free(quoted);
  return out;
}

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

std::string AgentConnector::userHomeDirectory() {
  const char* home = g_get_home_dir();
  return home ? home : "";
}

Task<AgentConnectResult> AgentConnector::_connect(McpAgent agent, std::string serverName, std::string url) {
  // Checked before anything is run or written: both end up in a command line and in settings files.
  if (!isServerName(serverName)) throw std::invalid_argument("Invalid server name \"" + serverName + "\"");
  if (!isEndpointUrl(url)) throw std::invalid_argument("Invalid server address \"" + url + "\"");
  if (agent == McpAgent::claudeCode) co_return co_await _connectClaudeCode(std::move(serverName), std::move(url));
  // Never resolve the agents' directories against the working directory.
  if (_userHome.empty()) throw std::runtime_error("HOME is not set");
  if (agent == McpAgent::codex) co_return co_await _connectCodex(std::move(serverName), std::move(url));
  if (agent == McpAgent::cursor)
    co_return co_await _addJsonServer(".cursor", "mcp.json", std::move(serverName), "url", std::move(url));
  co_return co_await _addJsonServer(".gemini", "settings.json", std::move(serverName), "httpUrl", std::move(url));
}

Task<AgentConnectResult> AgentConnector::_connectClaudeCode(std::string serverName, std::string url) {
  CommandOutput result = co_await _runner(claudeCodeAddCommand(shellQuoted(serverName), shellQuoted(url)));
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
