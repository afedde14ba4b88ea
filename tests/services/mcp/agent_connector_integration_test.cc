// AgentConnector on a scratch home: which settings files it writes and how, what it leaves alone, and
// how Claude Code's tool is run (through a stand-in shell that only records its arguments).
#include "app/services/mcp/agent_connector.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/when_all.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
constexpr const char* kUrl = "http://127.0.0.1:8590/mcp";

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class AgentConnectorTest : public ::testing::Test {
 protected:
  AgentConnectResult connect(McpAgent agent, const std::string& name = "tovra", const std::string& url = kUrl) {
    return runUntilComplete(connector.connect(agent, name, url));
  }

  testing::TempDir home;
  std::vector<std::vector<std::string>> runs;  // script, then arguments
  CommandOutput output;
  AgentConnector connector{[this](std::string script, std::vector<std::string> arguments) -> Task<CommandOutput> {
                             arguments.insert(arguments.begin(), script);
                             runs.push_back(arguments);
                             return answer(output);
                           },
                           home.path().string()};

  static Task<CommandOutput> answer(CommandOutput out) { co_return out; }
};

TEST_F(AgentConnectorTest, AMissingSettingsDirectoryIsNotInstalledAndCreatesNothing) {
  for (McpAgent agent : {McpAgent::codex, McpAgent::cursor, McpAgent::gemini}) {
    const AgentConnectResult result = connect(agent);
    EXPECT_EQ(result.status, AgentConnectStatus::notInstalled) << mcpAgentDisplayName(agent);
    EXPECT_FALSE(result.detail);
  }
  EXPECT_TRUE(fs::is_empty(home.path()));
}

TEST_F(AgentConnectorTest, CursorKeepsOtherServersAndKeysAndPrettyPrintsWithTwoSpaces) {
  fs::create_directory(home / ".cursor");
  writeFile(home / ".cursor" / "mcp.json", R"({"theme": "dark", "mcpServers": {"other": {"command": "x"}}, "z": []})");
  EXPECT_EQ(connect(McpAgent::cursor).status, AgentConnectStatus::connected);
  const std::string expected =
      "{\n  \"theme\": \"dark\",\n  \"mcpServers\": {\n    \"other\": {\n      \"command\": \"x\"\n    },\n"
      "    \"tovra\": {\n      \"url\": \"http://127.0.0.1:8590/mcp\"\n    }\n  },\n  \"z\": []\n}";
  EXPECT_EQ(readFile(home / ".cursor" / "mcp.json"), expected);

  // Again with a newer URL: the entry is replaced where it stands.
  EXPECT_EQ(connect(McpAgent::cursor, "tovra", "http://127.0.0.1:9000/mcp").status, AgentConnectStatus::connected);
  const auto document = nlohmann::ordered_json::parse(readFile(home / ".cursor" / "mcp.json"));
  EXPECT_EQ(document["mcpServers"].dump(), R"({"other":{"command":"x"},"tovra":{"url":"http://127.0.0.1:9000/mcp"}})");
}

TEST_F(AgentConnectorTest, GeminiStartsAFileOfItsOwnWithHttpUrl) {
  fs::create_directory(home / ".gemini");
  writeFile(home / ".gemini" / "settings.json", "  \n");
  EXPECT_EQ(connect(McpAgent::gemini, "tovra-dev").status, AgentConnectStatus::connected);
  EXPECT_EQ(readFile(home / ".gemini" / "settings.json"),
            "{\n  \"mcpServers\": {\n    \"tovra-dev\": {\n      \"httpUrl\": \"http://127.0.0.1:8590/mcp\"\n    }\n  }\n}");
}

TEST_F(AgentConnectorTest, ASettingsFileItCannotEditFailsAndIsLeftUntouched) {
  fs::create_directory(home / ".cursor");
  for (const std::string& text : {std::string("{\"mcpServers\": "), std::string("[1, 2]"),
                                 std::string(R"({"mcpServers": []})"), std::string(R"({"mcpServers": null})"),
                                 std::string(1000, '[') + std::string(1000, ']')}) {
    writeFile(home / ".cursor" / "mcp.json", text);
    const AgentConnectResult result = connect(McpAgent::cursor);
    EXPECT_EQ(result.status, AgentConnectStatus::failed) << text;
    EXPECT_TRUE(result.detail && !result.detail->empty()) << text;
    EXPECT_EQ(readFile(home / ".cursor" / "mcp.json"), text);
  }
}

TEST_F(AgentConnectorTest, CodexAppendsItsSectionOnceAfterABlankLine) {
  fs::create_directory(home / ".codex");
  const fs::path config = home / ".codex" / "config.toml";
  const std::string section = "[mcp_servers.tovra]\nurl = \"http://127.0.0.1:8590/mcp\"\n";
  struct Case {
    const char* name;
    std::optional<std::string> before;
    std::string after;
  };
  const Case cases[] = {
      {"missing", std::nullopt, section},
      {"empty", "", section},
      {"no newline at the end", "model = \"o3\"", "model = \"o3\"\n\n" + section},
      {"newline at the end", "model = \"o3\"\n", "model = \"o3\"\n\n" + section},
      {"commented header", "# [mcp_servers.tovra]\n", "# [mcp_servers.tovra]\n\n" + section},
      {"longer name", "[mcp_servers.tovra-dev]\nurl = \"x\"\n", "[mcp_servers.tovra-dev]\nurl = \"x\"\n\n" + section},
      {"present with another URL", "[mcp_servers.tovra]\nurl = \"http://elsewhere\"\n",
       "[mcp_servers.tovra]\nurl = \"http://elsewhere\"\n"},
      {"indented header", "  [mcp_servers.tovra]\n", "  [mcp_servers.tovra]\n"},
  };
  for (const Case& c : cases) {
    fs::remove(config);
    if (c.before) writeFile(config, *c.before);
    EXPECT_EQ(connect(McpAgent::codex).status, AgentConnectStatus::connected) << c.name;
    EXPECT_EQ(readFile(config), c.after) << c.name;
    EXPECT_EQ(connect(McpAgent::codex).status, AgentConnectStatus::connected) << c.name;
    EXPECT_EQ(readFile(config), c.after) << c.name << " (second run)";
  }
}

TEST_F(AgentConnectorTest, AnEditKeepsTheFileModeAndAFailedWriteKeepsTheOldFile) {
  fs::create_directory(home / ".cursor");
  const fs::path file = home / ".cursor" / "mcp.json";
  writeFile(file, "{}");
  ::chmod(file.c_str(), 0640);
  EXPECT_EQ(connect(McpAgent::cursor).status, AgentConnectStatus::connected);
  struct stat info {};
  ::stat(file.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  const std::string before = readFile(file);
  // Files may not grow past 64 bytes for a moment, so the new text cannot be written.
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 64;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const AgentConnectResult result = connect(McpAgent::cursor, "a-much-longer-server-name", kUrl);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(result.status, AgentConnectStatus::failed);
  EXPECT_EQ(readFile(file), before);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(home / ".cursor")) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"mcp.json"});  // no temporary file stays behind
}

TEST_F(AgentConnectorTest, EditsOfOneFileAtTheSameTimeKeepBothEntries) {
  fs::create_directory(home / ".gemini");
  std::vector<Task<AgentConnectResult>> connects;
  for (const char* name : {"a", "b", "c", "d"}) connects.push_back(connector.connect(McpAgent::gemini, name, kUrl));
  runUntilComplete(whenAll(std::move(connects)));
  const auto servers = nlohmann::ordered_json::parse(readFile(home / ".gemini" / "settings.json"))["mcpServers"];
  EXPECT_EQ(servers.size(), 4u) << servers.dump();
}

TEST_F(AgentConnectorTest, WithoutAHomeTheFileAgentsFailInsteadOfWritingHere) {
  AgentConnector homeless([](std::string, std::vector<std::string>) -> Task<CommandOutput> { co_return CommandOutput{}; }, "");
  for (McpAgent agent : {McpAgent::codex, McpAgent::cursor, McpAgent::gemini}) {
    const AgentConnectResult result = runUntilComplete(homeless.connect(agent, "tovra", kUrl));
    EXPECT_EQ(result.status, AgentConnectStatus::failed);
    EXPECT_EQ(result.detail, "HOME is not set");
  }
  EXPECT_EQ(runUntilComplete(homeless.connect(McpAgent::claudeCode, "tovra", kUrl)).status, AgentConnectStatus::connected);
}

TEST_F(AgentConnectorTest, ClaudeCodeReadsTheToolsExitCodeAndOutput) {
  struct Case {
    int exitCode;
    const char* out;
    const char* err;
    AgentConnectStatus status;
    std::optional<std::string> detail;
  };
  const Case cases[] = {
      {0, "Added HTTP MCP server", "", AgentConnectStatus::connected, std::nullopt},
      {127, "", "sh: 1: claude: not found\n", AgentConnectStatus::notInstalled, "sh: 1: claude: not found"},
      {9009, "", "", AgentConnectStatus::notInstalled, ""},
      {1, "", "MCP server tovra already exists in user config", AgentConnectStatus::connected, std::nullopt},
      {1, " out\n", "err ", AgentConnectStatus::failed, "err  out"},  // error first, then output, trimmed
      {-1, "", "", AgentConnectStatus::failed, ""},
  };
  for (const Case& c : cases) {
    output = CommandOutput{c.exitCode, c.out, c.err};
    const AgentConnectResult result = connect(McpAgent::claudeCode);
    EXPECT_EQ(result.status, c.status) << c.exitCode << " " << c.err;
    EXPECT_EQ(result.detail, c.detail) << c.exitCode << " " << c.err;
  }
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs[0], (std::vector<std::string>{"claude mcp add --scope user --transport http \"$1\" \"$2\"", "tovra", kUrl}));
  EXPECT_EQ(AgentConnector::claudeCodeAddCommand("tovra", kUrl),
            "claude mcp add --scope user --transport http tovra http://127.0.0.1:8590/mcp");
}

TEST_F(AgentConnectorTest, ARunnerThatCannotStartIsAFailureWithItsDescription) {
  AgentConnector broken(
      [](std::string, std::vector<std::string>) -> Task<CommandOutput> {
        throw std::runtime_error("Could not start /no/shell");
        co_return CommandOutput{};
      },
      home.path().string());
  const AgentConnectResult result = runUntilComplete(broken.connect(McpAgent::claudeCode, "tovra", kUrl));
  EXPECT_EQ(result.status, AgentConnectStatus::failed);
  EXPECT_EQ(result.detail, "Could not start /no/shell");
}

TEST(LoginShellRunner, PassesEachValueAsOneArgumentOfTheShell) {
  testing::TempDir dir;
  const fs::path record = dir / "argv";
  const fs::path shell = dir / "shell";
  writeFile(shell, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > \"$RECORD\"\n"
                   "echo printed; echo complained >&2; exit 3\n");
  ::chmod(shell.c_str(), 0700);
  testing::ScopedEnv shellEnv("SHELL", shell.string());
  testing::ScopedEnv recordEnv("RECORD", record.string());

  const std::string name = "x'; touch " + (dir / "pwned").string() + "; '\"$(touch pwned)\"";
  AgentConnector connector(&runInLoginShell, dir.path().string());
  const AgentConnectResult result = runUntilComplete(connector.connect(McpAgent::claudeCode, name, kUrl));

  EXPECT_EQ(readFile(record), "-lc\n--\nclaude mcp add --scope user --transport http \"$1\" \"$2\"\n--\nsh\n--\n" + name +
                                  "\n--\n" + kUrl + "\n--\n");
  EXPECT_EQ(result.status, AgentConnectStatus::failed);
  EXPECT_EQ(result.detail, "complained\nprinted");
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST(LoginShellRunner, AShellThatCannotStartIsAFailure) {
  testing::ScopedEnv shellEnv("SHELL", "/nonexistent/shell");
  AgentConnector connector(&runInLoginShell, "");
  const AgentConnectResult result = runUntilComplete(connector.connect(McpAgent::claudeCode, "tovra", kUrl));
  EXPECT_EQ(result.status, AgentConnectStatus::failed);
  EXPECT_TRUE(result.detail && result.detail->find("/nonexistent/shell") != std::string::npos) << result.detail.value_or("");
}

}  // namespace
}  // namespace tovra
