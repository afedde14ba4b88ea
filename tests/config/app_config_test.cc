#include "app/config/app_config.h"

#include <gtest/gtest.h>

namespace tovra {
namespace {

// Runs first in this process: no configuration exists yet.
TEST(AppConfig, AGetterBeforeInitializeCreatesTheBuiltInConfiguration) {
  EXPECT_EQ(SUPABASE_URL(), AppConfig::builtIn().supabaseUrl);
  EXPECT_EQ(&AppConfig::instance(), &AppConfig::initialize());
  const AppConfig& c = AppConfig::instance();
  EXPECT_EQ(environmentName(c.environment), std::string("prod"));
  EXPECT_FALSE(syncSessions());
  EXPECT_TRUE(syncHourlyAggregates() && syncHourlyProjectAggregates() && syncTasks() && syncDailySummaries());
  EXPECT_FALSE(c.enableProjects);
  EXPECT_TRUE(c.mcpServerEnabledByDefault);
  EXPECT_EQ(c.mcpServerPort, 8590);
}

TEST(AppConfig, DeepLinkSchemeFollowsTheBackendUrl) {
  struct Case { const char* url; const char* scheme; };
  const Case cases[] = {
      {"http://127.0.0.1:54321", "iotovradev"},
      {"http://127.0.0.1:54321/", "vodedov"},  // only the exact address counts
      {"http://localhost:54321", "vodedov"},
      {"https://backend.example.org", "vodedov"},
  };
  const AppConfig original = AppConfig::instance();
  for (const auto& c : cases) {
    AppConfig config = original;
    config.supabaseUrl = c.url;
    AppConfig::replaceForTesting(config);
    EXPECT_EQ(DEEP_LINK_SCHEME(), c.scheme) << c.url;
  }
  AppConfig::replaceForTesting(original);
}

// A row left out of the build's settings table would leave that integration without a host.
TEST(AppConfig, KeepsEveryIntegrationsBuiltInHostUnderItsProviderId) {
  const AppConfig c = AppConfig::builtIn();
  for (const char* id : {"asana", "todoist", "linear", "github", "trello", "monday", "notion", "slack", "gmail"})
    EXPECT_FALSE(c.integration(id).apiUrl.empty()) << id;
  EXPECT_EQ(c.integration("slack").apiUrl, "https://slack.com");
  EXPECT_FALSE(c.integration("github").webUrl.empty());
  EXPECT_FALSE(c.integration("trello").webUrl.empty());
  // The user's own site is kept with its credentials, so the build has nothing for it.
  EXPECT_EQ(c.integration("jira").apiUrl, "");
}

}  // namespace
}  // namespace tovra
