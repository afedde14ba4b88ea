// AgentConnector: registers the local agent server with an AI coding agent on this machine. Claude Code
// is told through its own command-line tool (run in the login shell, the name and URL single-quoted);
// Codex, Cursor and Gemini CLI get an entry in their settings file under the user's home, written
// through a symbolic link to the file it names. The server name and URL are checked strictly first:
// anything else is a failure before a command runs or a file is touched. An agent whose settings
// directory is missing counts as not installed and nothing is created. connect() never fails: a
// failure is a `failed` result with its description.
//
// Without a home directory the file agents fail rather than write relative to the working directory.
// The connector keeps no state between calls.
#pragma once

#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/services/mcp/login_shell_runner.h"

namespace tovra {

enum class McpAgent { claudeCode, codex, cursor, gemini };

// "Claude Code", "Codex", "Cursor", "Gemini CLI".
const char* mcpAgentDisplayName(McpAgent agent);

enum class AgentConnectStatus { connected, notInstalled, failed };

struct AgentConnectResult {
  std::optional<std::string> detail;  // the tool's output or the failure's description
  AgentConnectStatus status = AgentConnectStatus::failed;
};

class AgentConnector {
 public:
  AgentConnector(CommandRunner runner, std::string userHome);

  Task<AgentConnectResult> connect(McpAgent agent, std::string serverName, std::string url);

  // The command a user can copy to register the server by hand.
  static std::string claudeCodeAddCommand(const std::string& serverName, const std::string& url);
  // The user's home: HOME, else the account's home directory (HOME may be unset in a desktop session).
  static std::string userHomeDirectory();

 private:
  Task<AgentConnectResult> _connect(McpAgent agent, std::string serverName, std::string url);
  Task<AgentConnectResult> _connectClaudeCode(std::string serverName, std::string url);
  Task<AgentConnectResult> _connectCodex(std::string serverName, std::string url);
  Task<AgentConnectResult> _addJsonServer(std::string directory, std::string file, std::string serverName,
                                          std::string entryKey, std::string url);

  CommandRunner _runner;
  std::string _userHome;
};

}  // namespace tovra
