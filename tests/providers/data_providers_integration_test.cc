// The data providers over a repository against the development backend: they read the local store,
// read again at each refresh, and the AI insights come from the backend for the signed-in user.
#include "app/providers/data_providers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/ids/uuid.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "tests/providers/provider_graph_fixture.h"

namespace tovra {
namespace {

using models::AppSession;
using testing::settle;

class DataProvidersTest : public testing::ProviderGraphTest {
 protected:
  DataProvidersTest() { configure(); }

  void store(std::string app, DateTime start, std::int64_t seconds) {
    AppSession session{.id = Uuid::v4(), .userId = userId, .appName = std::move(app), .startTime = start,
                       .endTime = start + std::chrono::seconds(seconds), .durationSeconds = seconds};
    runUntilComplete(repository().upsert(session));
  }
  template <class P>
  auto await(const P& provider) {
    return runUntilComplete(graph().read(provider.future()));
  }

  std::string userId = "local";
};

TEST_F(DataProvidersTest, ReadTheLocalStoreAndReadAgainOnRefresh) {
  store("Code", DateTime::local(2026, 3, 5, 9, 0), 600);
  store("Slack", DateTime::local(2026, 3, 4, 9, 0), 600);
  std::vector<std::vector<std::string>> seen;
  auto subscription = graph().listen(uniqueAppsProvider, [&](const auto&, const AsyncValue<std::vector<std::string>>& next) {
    if (const auto* apps = next.valueOrNull(); apps && !next.isLoading()) seen.push_back(*apps);
  });
  EXPECT_EQ(await(todaySessionsProvider).size(), 1u);
  EXPECT_EQ(await(recentHistoricalSessionsProvider).size(), 1u);
  EXPECT_EQ(await(weeklyStatsProvider).size(), 7u);
  settle();

  store("Zoom", DateTime::local(2026, 3, 5, 11, 0), 600);
  EXPECT_EQ(await(todaySessionsProvider).size(), 1u);  // a write alone changes nothing on screen
  graph().read(dashboardRefreshProvider.notifier()).triggerRefresh();
  settle();

  EXPECT_EQ(await(todaySessionsProvider).size(), 2u);
  EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"Code", "Slack"}, {"Code", "Slack", "Zoom"}}));
}

TEST_F(DataProvidersTest, AReadOfAnUnconfiguredRepositoryIsTheProvidersError) {
  runUntilComplete(AppRepository::resetForTesting());
  auto value = graph().read(categoriesProvider);
  settle();
  value = graph().read(categoriesProvider);
  ASSERT_TRUE(value.hasError());
  EXPECT_EQ(value.errorMessage(), "AppRepository must be configured first.");
}

TEST_F(DataProvidersTest, AiInsightsAreTheSignedInUsersRowOfTheDay) {
  const DateTime march5 = DateTime::local(2026, 3, 5);
  backend.clearRequests();
  EXPECT_FALSE(await(aiInsightsProvider(march5)).has_value());  // signed out: no query
  EXPECT_TRUE(backend.requestsTo("GET", "/rest/v1/ai_insights").empty());

  userId = signUp();
  graph().read(dashboardRefreshProvider.notifier()).triggerRefresh();
  EXPECT_FALSE(await(aiInsightsProvider(march5)).has_value());  // no row yet
  auto queries = backend.requestsTo("GET", "/rest/v1/ai_insights");
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_NE(queries[0].query.find("date=eq.2026-03-05"), std::string::npos) << queries[0].query;
  EXPECT_NE(queries[0].query.find("user_id=eq." + userId), std::string::npos) << queries[0].query;

  backend.store().insertRow("ai_insights", userId,
                            {{"id", Uuid::v4()}, {"user_id", userId}, {"date", "2026-03-05"},
                             {"eod_summary", "A focused day."}, {"productivity_insights", {"Keep mornings free."}}});
  graph().read(dashboardRefreshProvider.notifier()).triggerRefresh();
  auto row = await(aiInsightsProvider(march5));
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ((*row)["eod_summary"], "A focused day.");
  EXPECT_EQ(await(aiInsightsProvider(DateTime::local(2026, 3, 5))), row);  // the same date is the same provider

  backend.script({.method = "GET", .pathPrefix = "/rest/v1/ai_insights", .status = 500});
  graph().read(dashboardRefreshProvider.notifier()).triggerRefresh();
  EXPECT_FALSE(await(aiInsightsProvider(march5)).has_value());
  EXPECT_TRUE(logs.has("[Providers] aiInsightsProvider error"));
}

}  // namespace
}  // namespace tovra
