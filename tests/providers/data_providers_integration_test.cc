// The data providers over a repository against the development backend: they read the local store,
// read again at each refresh, and the AI insights come from the backend for the signed-in user.
#include "app/providers/data_providers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/ids/uuid.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "tests/providers/provider_graph_fixture.h"
#include "tests/support/test_env.h"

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

// Today's sessions are kept in memory between refreshes; a change of the category they show must
// still reach the screen, though no session was written.
TEST_F(DataProvidersTest, TodaysSessionsFollowARenamedOrDeletedCategoryAfterARefresh) {
  models::Category coding = runUntilComplete(repository().upsert(models::Category{.id = 41, .displayName = "Coding"}));
  AppSession session{.id = Uuid::v4(), .userId = userId, .appName = "Code", .category = std::make_shared<const models::Category>(coding),
                     .startTime = DateTime::local(2026, 3, 5, 9, 0), .durationSeconds = 600};
  runUntilComplete(repository().upsert(session));
  auto categoryShown = [&]() -> std::string {
    graph().read(dashboardRefreshProvider.notifier()).triggerRefresh();
    settle();
    const std::vector<AppSession> today = await(todaySessionsProvider);
    if (today.size() != 1) return "<" + std::to_string(today.size()) + " sessions>";
    return today[0].category ? today[0].category->displayName : "<none>";
  };
  EXPECT_EQ(categoryShown(), "Coding");
  EXPECT_EQ(categoryShown(), "Coding");

  coding.displayName = "Deep work";
  coding = runUntilComplete(repository().upsert(coding));
  EXPECT_EQ(categoryShown(), "Deep work");
  runUntilComplete(repository().remove(coding));
  EXPECT_EQ(categoryShown(), "<none>");
}

TEST_F(DataProvidersTest, AReadOfAnUnconfiguredRepositoryIsTheProvidersError) {
  runUntilComplete(AppRepository::resetForTesting());
  auto value = graph().read(categoriesProvider);
  settle();
  value = graph().read(categoriesProvider);
  ASSERT_TRUE(value.hasError());
  EXPECT_EQ(value.errorMessage(), "AppRepository must be configured first.");
}

// Today is Thursday 5 March: the history is 19 Feb up to before today, the week 27 Feb to today. Each
// provider reads only its days, so a start on either edge must still fall where the day filters put it.
TEST_F(DataProvidersTest, TheDayWindowsKeepTheSessionsOnTheirEdges) {
  struct Case {
    std::string app;
    DateTime start;
  };
  const Case cases[] = {
      {"before-history", DateTime::local(2026, 2, 18, 23, 59, 59)},
      {"history-start", DateTime::local(2026, 2, 19)},
      {"week-day-before", DateTime::local(2026, 2, 26, 23, 59, 59)},
      {"week-start", DateTime::local(2026, 2, 27)},
      {"history-last-second", DateTime::local(2026, 3, 4, 23, 59, 59)},
      {"utc-yesterday", DateTime::utc(2026, 3, 4, 23, 30)},  // 00:30 today as an instant; written as yesterday
      {"today-start", DateTime::local(2026, 3, 5)},
      {"today-last-second", DateTime::local(2026, 3, 5, 23, 59, 59)},
      {"tomorrow", DateTime::local(2026, 3, 6)},
  };
  for (const Case& c : cases) store(c.app, c.start, 600);

  std::vector<std::string> history;
  for (const AppSession& s : await(recentHistoricalSessionsProvider)) history.push_back(s.appName);
  std::sort(history.begin(), history.end());
  EXPECT_EQ(history, (std::vector<std::string>{"history-last-second", "history-start", "utc-yesterday", "week-day-before",
                                               "week-start"}));

  // Sessions without a category weigh half: a day with any counted session shows 50.
  std::vector<double> week;
  for (const auto& [day, score] : await(weeklyStatsProvider)) week.push_back(score);
  EXPECT_EQ(week, (std::vector<double>{50, 0, 0, 0, 0, 50, 50}));
}

// The year view reads its own year's blocks and nothing else: a block of another year is never read,
// and the edges are the local New Year's midnights, not the UTC ones.
TEST_F(DataProvidersTest, TheYearViewReadsOnlyTheBlocksOfItsLocalYear) {
  testing::ScopedTimeZone zone("Europe/Berlin");
  auto block = [&](DateTime hour, std::int64_t seconds) {
    runUntilComplete(repository().localDatabase().upsert(
        models::HourlyCategoryAggregate{.id = Uuid::v4(), .userId = userId, .hour = hour, .durationSeconds = seconds}));
  };
  block(DateTime::utc(2024, 6, 1, 9, 0), 7200);     // a year before
  block(DateTime::utc(2025, 12, 31, 22, 45), 300);  // 23:45 on New Year's Eve here
  block(DateTime::utc(2025, 12, 31, 23, 0), 600);   // already 2026 here
  block(DateTime::utc(2026, 1, 1, 9, 0), 900);
  block(DateTime::utc(2026, 12, 31, 22, 45), 60);   // the last block of 2026 here
  block(DateTime::utc(2026, 12, 31, 23, 0), 1800);  // 2027 here

  const YearActivity year = await(yearActivityProvider(2026));
  EXPECT_EQ(year, (YearActivity{{DateTime::local(2026, 1, 1), 1500}, {DateTime::local(2026, 12, 31), 60}}));
  EXPECT_EQ(await(yearActivityProvider(2025)), (YearActivity{{DateTime::local(2025, 12, 31), 300}}));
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
                             {"eod_summary", "A focused day."}, {"productivity_insights", {"Keep mornings free."}},
                             {"created_at", "2026-03-05T17:00:00Z"}});  // the backend stamps every row
  graph().read(dashboardRefreshProvider.notifier()).triggerRefresh();
  auto row = await(aiInsightsProvider(march5));
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ((*row)["eod_summary"], "A focused day.");
  EXPECT_EQ(await(aiInsightsProvider(DateTime::local(2026, 3, 5))), row);  // the same date is the same provider

  // A backend may hold two rows of the day: the newest is the one shown, whatever the stored order.
  backend.store().insertRow("ai_insights", userId,
                            {{"id", Uuid::v4()}, {"user_id", userId}, {"date", "2026-03-05"}, {"eod_summary", "Newest."},
                             {"productivity_insights", nlohmann::json::array()}, {"created_at", "2026-03-05T20:00:00Z"}});
  backend.store().insertRow("ai_insights", userId,
                            {{"id", Uuid::v4()}, {"user_id", userId}, {"date", "2026-03-05"}, {"eod_summary", "Older."},
                             {"productivity_insights", nlohmann::json::array()}, {"created_at", "2026-03-05T18:00:00Z"}});
  graph().read(dashboardRefreshProvider.notifier()).triggerRefresh();
  EXPECT_EQ((*await(aiInsightsProvider(march5)))["eod_summary"], "Newest.");

  backend.script({.method = "GET", .pathPrefix = "/rest/v1/ai_insights", .status = 500});
  graph().read(dashboardRefreshProvider.notifier()).triggerRefresh();
  EXPECT_FALSE(await(aiInsightsProvider(march5)).has_value());
  EXPECT_TRUE(logs.has("[Providers] aiInsightsProvider error"));
}

}  // namespace
}  // namespace tovra
