// The decisions of the settings pages that need no display: the storage rule, the version line, the
// messages after an agent registration and the "Last backup" line.
#include <gtest/gtest.h>

#include "app/core/async/run_until_complete.h"
#include "app/i18n/locale_settings.h"
#include "app/services/settings/agent_connect_message.h"
#include "app/services/settings/backup_actions.h"
#include "app/services/settings/storage_choice.h"
#include "app/services/settings/version_label.h"

namespace tovra {
namespace {

using Pref = DataStoragePreference;

TEST(StorageChoice, OnlyTheMoveIntoCloudSyncAsksFirst) {
  struct Case { Pref current, chosen; StorageChange want; };
  const Case cases[] = {
      {Pref::offlineOnly, Pref::offlineOnly, StorageChange::none},
      {Pref::cloudSync, Pref::cloudSync, StorageChange::none},
      {Pref::offlineOnly, Pref::cloudSync, StorageChange::confirmFirst},
      {Pref::offlineWithBackup, Pref::cloudSync, StorageChange::confirmFirst},
      {Pref::cloudSync, Pref::offlineOnly, StorageChange::apply},
      {Pref::cloudSync, Pref::offlineWithBackup, StorageChange::apply},
      {Pref::offlineOnly, Pref::offlineWithBackup, StorageChange::apply},
      {Pref::offlineWithBackup, Pref::offlineOnly, StorageChange::apply},
  };
  for (const Case& c : cases)
    EXPECT_EQ(storageChangeFor(c.current, c.chosen), c.want) << int(c.current) << " -> " << int(c.chosen);
}

TEST(VersionLabel, ReadsEmptyWhileLoadingAndUnavailableWithoutAVersion) {
  auto data = [](std::string version, std::string build) {
    PackageInfo info;
    info.version = std::move(version);
    info.buildNumber = std::move(build);
    return AsyncValue<PackageInfo>::data(info);
  };
  struct Case { AsyncValue<PackageInfo> info; std::string want; };
  const Case cases[] = {
      {AsyncValue<PackageInfo>::loading(), ""},
      {AsyncValue<PackageInfo>::error(std::make_exception_ptr(std::runtime_error("no"))), "Version unavailable"},
      {data("", "7"), "Version unavailable"},
      {data("1.4.0", "7"), "Version 1.4.0 (build 7)"},
      {data("1.4.0", ""), "Version 1.4.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(versionLabel(c.info), c.want) << c.want;
}

TEST(AgentConnectMessage, EachOutcomeHasItsToastAndOnlyMissingClaudeCodeOffersTheCommand) {
  const std::string url = "http://127.0.0.1:8590/mcp";
  const std::string command = AgentConnector::claudeCodeAddCommand("tovra", url);
  struct Case {
    McpAgent agent;
    AgentConnectResult result;
    AppToastVariant variant;
    std::string text;
    std::optional<std::string> copy;
    Duration duration;
  };
  const Case cases[] = {
      {McpAgent::cursor, {"ok", AgentConnectStatus::connected}, AppToastVariant::success,
       "Tovra is connected to Cursor. Restart Cursor to use it.", std::nullopt, kToastDefaultDuration},
      {McpAgent::claudeCode, {std::nullopt, AgentConnectStatus::notInstalled}, AppToastVariant::error,
       "Claude Code CLI not found. Install Claude Code, or run this in a terminal: " + command, command,
       std::chrono::seconds(10)},
      {McpAgent::gemini, {std::nullopt, AgentConnectStatus::notInstalled}, AppToastVariant::error,
       "Couldn't find Gemini CLI on this computer. Install it, then try again.", std::nullopt, kToastErrorDuration},
      {McpAgent::codex, {"permission denied", AgentConnectStatus::failed}, AppToastVariant::error,
       "Couldn't connect to Codex: permission denied", std::nullopt, kToastErrorDuration},
      {McpAgent::codex, {std::nullopt, AgentConnectStatus::failed}, AppToastVariant::error, "Couldn't connect to Codex: ",
       std::nullopt, kToastErrorDuration},
  };
  for (const Case& c : cases) {
    const AgentConnectMessage message = agentConnectMessage(c.agent, c.result, "tovra", url);
    EXPECT_EQ(message.variant, c.variant) << c.text;
    EXPECT_EQ(message.text, c.text);
    EXPECT_EQ(message.copyCommand, c.copy) << c.text;
    EXPECT_EQ(message.duration, c.duration) << c.text;
  }
  EXPECT_EQ(mcpServerNameFor(Environment::prod), "tovra");
  EXPECT_EQ(mcpServerNameFor(Environment::dev), "tovra-dev");
  EXPECT_EQ(mcpServerNameFor(Environment::staging), "tovra-dev");
}

TEST(LastBackupText, WritesTheDateTheLanguageWays) {
  struct BackToEnglish {
    ~BackToEnglish() { runUntilComplete(LocaleSettings::instance().setLocale(AppLocale::en)); }
  } backToEnglish;
  const DateTime at = DateTime::local(2026, 1, 5, 17, 8);
  EXPECT_EQ(lastBackupText(at, AppLocale::en), "Last backup: Jan 5, 2026 5:08 PM");
  EXPECT_EQ(lastBackupText(at, AppLocale::de).substr(lastBackupText(at, AppLocale::de).size() - 16),
            "05.01.2026 17:08");
  EXPECT_NE(lastBackupText(at, AppLocale::fr).find("05/01/2026 17:08"), std::string::npos);
}

}  // namespace
}  // namespace tovra
