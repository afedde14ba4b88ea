// AgentConnector on a scratch home: which settings files it writes and how, what it leaves alone, and
// how Claude Code's tool is run (through a stand-in shell that only records its arguments).
#include "app/services/mcp/agent_connector.h"

#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/when_all.h"
#include "tests/support/file_contents.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
constexpr const char* kUrl = "http://127.0.0.1:8590/mcp";

using testing::readFile;

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class AgentConnectorTest : public ::testing::Test {
 protected:
  AgentConnectResult connect(McpAgent agent, const std::string& name = "tovra", const std::string& url = kUrl) {
    return runUntilComplete(connector.connect(agent, name, url));
  }

  testing::TempDir home;
  std::vector<std::string> runs;  // command lines
  CommandOutput output;
  AgentConnector connector{[this](std::string commandLine) -> Task<CommandOutput> {
                             runs.push_back(std::move(commandLine));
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
  AgentConnector homeless([](std::string) -> Task<CommandOutput> { co_return CommandOutput{}; }, "");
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
  EXPECT_EQ(runs[0], "claude mcp add --scope user --transport http 'tovra' 'http://127.0.0.1:8590/mcp'");
  EXPECT_EQ(AgentConnector::claudeCodeAddCommand("tovra", kUrl),
            "claude mcp add --scope user --transport http tovra http://127.0.0.1:8590/mcp");
}

TEST_F(AgentConnectorTest, ARunnerThatCannotStartIsAFailureWithItsDescription) {
  AgentConnector broken(
      [](std::string) -> Task<CommandOutput> {
        throw std::runtime_error("Could not start /no/shell");
        co_return CommandOutput{};
      },
      home.path().string());
  const AgentConnectResult result = runUntilComplete(broken.connect(McpAgent::claudeCode, "tovra", kUrl));
  EXPECT_EQ(result.status, AgentConnectStatus::failed);
  EXPECT_EQ(result.detail, "Could not start /no/shell");
}

// Names and addresses that are not plainly a name and a loopback-style URL never reach a shell or a file.
TEST_F(AgentConnectorTest, ANameOrAddressThatIsNotPlainFailsBeforeAnythingRunsOrIsWritten) {
  fs::create_directory(home / ".cursor");
  fs::create_directory(home / ".codex");
  struct Case {
    std::string name;
    std::string url;
  };
  const Case cases[] = {
      {"x'; touch pwned; '", kUrl},
      {"$(touch pwned)", kUrl},
      {"-rf", kUrl},
      {"", kUrl},
      {"two words", kUrl},
      {"tovra]\nurl = \"evil\"\n[x", kUrl},
      {std::string(65, 'a'), kUrl},
      {"tovra", "http://127.0.0.1:8590/mcp?x=$(touch pwned)"},
      {"tovra", "http://127.0.0.1:8590/mcp'; touch pwned; '"},
      {"tovra", "http://user@127.0.0.1:8590/mcp"},
      {"tovra", "file:///etc/passwd"},
      {"tovra", "http://127.0.0.1:/mcp"},
      {"tovra", "http://127.0.0.1:8590/m cp"},
      {"tovra", "http://127.0.0.1:8590/mcp\n"},
  };
  for (const Case& c : cases) {
    for (McpAgent agent : {McpAgent::claudeCode, McpAgent::codex, McpAgent::cursor}) {
      const AgentConnectResult result = connect(agent, c.name, c.url);
      EXPECT_EQ(result.status, AgentConnectStatus::failed) << c.name << " " << c.url;
    }
  }
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(fs::is_empty(home / ".cursor"));
  EXPECT_TRUE(fs::is_empty(home / ".codex"));
  EXPECT_EQ(connect(McpAgent::claudeCode, "tovra.dev_2", "https://localhost/mcp").status, AgentConnectStatus::connected);
}

// A dotfile manager links the settings file into the home; the entry goes into the file it links to.
TEST_F(AgentConnectorTest, ALinkedSettingsFileIsEditedWhereItLivesAndStaysALink) {
  fs::create_directory(home / ".cursor");
  fs::create_directory(home / "dotfiles");
  writeFile(home / "dotfiles" / "mcp.json", R"({"mcpServers": {"other": {"command": "x"}}})");
  fs::create_symlink("../dotfiles/mcp.json", home / ".cursor" / "mcp.json");  // relative, as such tools write
  fs::create_directory(home / ".gemini");
  fs::create_symlink(home / "dotfiles" / "gemini.json", home / ".gemini" / "settings.json");  // to a file not yet there

  EXPECT_EQ(connect(McpAgent::cursor).status, AgentConnectStatus::connected);
  EXPECT_EQ(connect(McpAgent::gemini).status, AgentConnectStatus::connected);

  EXPECT_TRUE(fs::is_symlink(home / ".cursor" / "mcp.json"));
  EXPECT_TRUE(fs::is_symlink(home / ".gemini" / "settings.json"));
  const auto cursor = nlohmann::ordered_json::parse(readFile(home / "dotfiles" / "mcp.json"));
  EXPECT_EQ(cursor["mcpServers"].dump(), R"({"other":{"command":"x"},"tovra":{"url":"http://127.0.0.1:8590/mcp"}})");
  const auto gemini = nlohmann::ordered_json::parse(readFile(home / "dotfiles" / "gemini.json"));
  EXPECT_EQ(gemini["mcpServers"]["tovra"]["httpUrl"], kUrl);
}

// fish, a common login shell, refuses "$1"; the command line must be plain words and single quotes.
TEST(LoginShellRunner, ClaudeCodeIsFoundUnderALoginShellThatRefusesPositionalParameters) {
  testing::TempDir dir;
  const fs::path bin = dir / "bin";
  fs::create_directory(bin);
  const fs::path record = dir / "argv";
  // The stand-in tool records its arguments, one a line.
  writeFile(bin / "claude", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$RECORD\"\n");
  ::chmod((bin / "claude").c_str(), 0700);
  // A fish-like shell: "-lc" and one command line, no "$" in it, no arguments after it.
  const fs::path shell = dir / "fishy";
  writeFile(shell, "#!/bin/sh\n"
                   "[ \"$1\" = -lc ] && [ $# -eq 2 ] || { echo \"fishy: unexpected arguments\" >&2; exit 2; }\n"
                   "case \"$2\" in *'$'*) echo \"fishy: \\$1 is not supported\" >&2; exit 127;; esac\n"
                   "PATH=\"" + bin.string() + ":$PATH\" exec /bin/sh -c \"$2\"\n");
  ::chmod(shell.c_str(), 0700);
  testing::ScopedEnv shellEnv("SHELL", shell.string());
  testing::ScopedEnv recordEnv("RECORD", record.string());

  AgentConnector connector(&runInLoginShell, dir.path().string());
  const AgentConnectResult result = runUntilComplete(connector.connect(McpAgent::claudeCode, "tovra-dev", kUrl));
  EXPECT_EQ(result.status, AgentConnectStatus::connected) << result.detail.value_or("");
  EXPECT_EQ(readFile(record), "mcp\nadd\n--scope\nuser\n--transport\nhttp\ntovra-dev\nhttp://127.0.0.1:8590/mcp\n");
}

// A desktop session can start the app without HOME; the account's home directory still answers.
TEST(AgentConnectorHome, WithoutHomeTheAccountsHomeDirectoryIsUsed) {
  if (g_getenv("TOVRA_CHILD_HOME_CHECK")) {
    // In the child started below: HOME unset from the start, so nothing cached it.
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(AgentConnector::userHomeDirectory(), account->pw_dir);
    EXPECT_FALSE(AgentConnector::userHomeDirectory().empty());
    return;
  }
  gchar** environment = g_get_environ();
  environment = g_environ_unsetenv(environment, "HOME");
  environment = g_environ_setenv(environment, "TOVRA_CHILD_HOME_CHECK", "1", TRUE);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string filter = "--gtest_filter=AgentConnectorHome.WithoutHomeTheAccountsHomeDirectoryIsUsed";
  const gchar* argv[] = {self.c_str(), filter.c_str(), nullptr};
  gint status = 0;
  gchar* out = nullptr;
  GError* error = nullptr;
  const bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), environment, G_SPAWN_DEFAULT, nullptr, nullptr, &out,
                                nullptr, &status, &error);
  g_strfreev(environment);
  ASSERT_TRUE(ran) << (error ? error->message : "");
  EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << (out ? out : "");
  g_free(out);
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
