// The computations behind the data providers: which sessions belong to which day, the weekly focus
// share, distinct applications and domains and the AI insights' date.
#include "app/providers/data_providers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/models/hourly_category_aggregate.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using models::AppSession;
using models::Category;
using namespace data_providers;

AppSession session(std::string app, DateTime start, std::int64_t seconds = 60, std::shared_ptr<const Category> category = nullptr,
                   std::optional<std::string> title = std::nullopt) {
  AppSession s;
  s.id = app + "@" + start.toIso8601String();
  s.appName = std::move(app);
  s.windowTitle = std::move(title);
  s.startTime = start;
  s.durationSeconds = seconds;
  s.category = std::move(category);
  return s;
}

std::vector<std::string> idsOf(const std::vector<AppSession>& sessions) {
  std::vector<std::string> ids;
  for (const auto& s : sessions) ids.push_back(*s.id);
  return ids;
}

TEST(TodaySessions, BelongToTheDateTheirStartWasWrittenWithNewestFirst) {
  testing::ScopedTimeZone zone("America/New_York");
  const DateTime now = DateTime::local(2026, 3, 5, 12, 0);
  const auto lateYesterday = session("Late", DateTime::local(2026, 3, 4, 23, 59), 3600);  // runs past midnight
  const auto storedUtc = session("Utc", DateTime::utc(2026, 3, 5, 8, 0));                // 03:00 here
  const auto earlyUtc = session("EarlyUtc", DateTime::utc(2026, 3, 5, 2, 0));            // 21:00 yesterday here
  const auto morning = session("Morning", DateTime::local(2026, 3, 5, 9, 30));
  const auto tomorrow = session("Tomorrow", DateTime::local(2026, 3, 6, 0, 0));

  auto today = sessionsOfToday({lateYesterday, storedUtc, morning, earlyUtc, tomorrow}, now);

  EXPECT_EQ(idsOf(today), (std::vector<std::string>{*morning.id, *storedUtc.id, *earlyUtc.id}));
}

// Newest first, and sessions that start together keep the order the store gave them.
TEST(TodaySessions, EqualStartsKeepTheirStoreOrderWhetherTheStoreOrderRisesOrNot) {
  const DateTime now = DateTime::local(2026, 3, 5, 12, 0);
  const auto a = session("A", DateTime::local(2026, 3, 5, 9, 0));
  const auto b = session("B", DateTime::local(2026, 3, 5, 9, 0));
  const auto c = session("C", DateTime::local(2026, 3, 5, 10, 0));
  const auto d = session("D", DateTime::local(2026, 3, 5, 11, 0));
  struct Case {
    std::vector<models::AppSession> stored;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {{a, c, d}, {*d.id, *c.id, *a.id}},
      {{a, b, c}, {*c.id, *a.id, *b.id}},
      {{b, a, c}, {*c.id, *b.id, *a.id}},
      {{d, a, c, b}, {*d.id, *c.id, *a.id, *b.id}},
  };
  for (const Case& test : cases) EXPECT_EQ(idsOf(sessionsOfToday(test.stored, now)), test.want);
}

TEST(RecentHistory, CoversTheFourteenDaysBeforeTodayOnly) {
  testing::ScopedTimeZone zone("Europe/Berlin");
  struct Case {
    DateTime start;
    bool kept;
  };
  const Case cases[] = {
      {DateTime::local(2026, 2, 28, 23, 59, 59), false},
      {DateTime::local(2026, 3, 1, 0, 0), true},
      {DateTime::local(2026, 3, 14, 23, 59, 59), true},
      {DateTime::local(2026, 3, 15, 0, 0), false},  // today
      {DateTime::utc(2026, 3, 1, 0, 30), true},     // 01:30 here, but written as March 1st
  };
  for (const auto& c : cases) {
    auto kept = recentHistoricalSessions({session("App", c.start)}, DateTime::local(2026, 3, 15, 10, 0));
    EXPECT_EQ(kept.size(), c.kept ? 1u : 0u) << c.start;
  }
}

TEST(RecentHistory, CountsCalendarDaysAcrossAClockChange) {
  testing::ScopedTimeZone zone("Europe/Berlin");  // clocks went forward on 2026-03-29
  const DateTime now = DateTime::local(2026, 4, 5, 10, 0);
  EXPECT_TRUE(recentHistoricalSessions({session("App", DateTime::local(2026, 3, 21, 23, 30))}, now).empty());
  EXPECT_EQ(recentHistoricalSessions({session("App", DateTime::local(2026, 3, 22, 0, 0))}, now).size(), 1u);
}

TEST(WeeklyStats, WeighsFocusWorkAndUncategorisedTimeBySeconds) {
  testing::ScopedTimeZone zone("Europe/Berlin");
  const DateTime now = DateTime::local(2026, 3, 10, 15, 0);
  auto focus = std::make_shared<const Category>(Category{.id = 1, .displayName = "Coding", .isFocusCategory = true});
  auto work = std::make_shared<const Category>(Category{.id = 2, .displayName = "Meetings", .isWorkCategory = true});
  auto leisure = std::make_shared<const Category>(Category{.id = 5, .displayName = "Social"});
  // The user marked "Social" as focus: the effective category wins over the one the session carries.
  CategoryMap effective;
  effective.put(5, Category{.id = 5, .displayName = "Social", .isFocusCategory = true});

  const std::vector<AppSession> sessions = {
      // Today: 3600 focus, 3600 work, 3600 uncategorised.
      session("Code", DateTime::local(2026, 3, 10, 9, 0), 3600, focus),
      session("Zoom", DateTime::local(2026, 3, 10, 10, 0), 3600, work),
      session("Misc", DateTime::local(2026, 3, 10, 11, 0), 3600, nullptr),
      // Yesterday: only zero-length sessions.
      session("Code", DateTime::local(2026, 3, 9, 9, 0), 0, focus),
      // Six days ago: a leisure category turned focus by the user's setting, and one unweighted.
      session("Social", DateTime::local(2026, 3, 4, 9, 0), 1800, leisure),
      session("Game", DateTime::local(2026, 3, 4, 10, 0), 1800,
              std::make_shared<const Category>(Category{.id = 7, .displayName = "Games"})),
      // Seven days ago: outside the week.
      session("Code", DateTime::local(2026, 3, 3, 9, 0), 3600, focus),
  };

  const WeeklyStats stats = weeklyStats(sessions, effective, now);

  ASSERT_EQ(stats.size(), 7u);
  EXPECT_EQ(stats.front().first, DateTime::local(2026, 3, 4));
  EXPECT_EQ(stats.back().first, DateTime::local(2026, 3, 10));
  EXPECT_DOUBLE_EQ(stats[0].second, 50.0);
  EXPECT_NEAR(stats[6].second, 66.67, 0.01);
  EXPECT_DOUBLE_EQ(stats[5].second, 0.0);
  EXPECT_DOUBLE_EQ(stats[1].second, 0.0);  // no sessions at all
}

TEST(WeeklyStats, NamesSevenConsecutiveDaysAcrossAClockChange) {
  testing::ScopedTimeZone zone("Europe/Berlin");  // clocks went forward on 2026-03-29
  const WeeklyStats stats = weeklyStats({}, CategoryMap(), DateTime::local(2026, 3, 30, 12, 0));
  std::vector<std::string> days;
  for (const auto& [day, value] : stats) days.push_back(dayKey(day));
  EXPECT_EQ(days, (std::vector<std::string>{"2026-03-24", "2026-03-25", "2026-03-26", "2026-03-27", "2026-03-28",
                                            "2026-03-29", "2026-03-30"}));
}

TEST(UniqueApps, AreDistinctAndSortedByCharacterCode) {
  const DateTime t = DateTime::local(2026, 3, 5, 9, 0);
  EXPECT_EQ(uniqueApps({session("Slack", t), session("code", t), session("Code", t), session("Slack", t), session("Zoom", t)}),
            (std::vector<std::string>{"Code", "Slack", "Zoom", "code"}));
}

TEST(UniqueDomains, ComeFromBrowserWindowsAndAreNeverEmpty) {
  const DateTime t = DateTime::local(2026, 3, 5, 9, 0);
  const std::vector<AppSession> sessions = {
      session("Firefox", t, 60, nullptr, "Pull requests · github.com"),
      session("Google Chrome", t, 60, nullptr, "Docs - www.example.org"),
      session("Firefox", t, 60, nullptr, "github.com"),
      session("Terminal", t, 60, nullptr, "ssh github.com"),  // not a browser
      session("Firefox", t, 60, nullptr, "New Tab"),          // nothing to find
      session("Firefox", t, 60, nullptr, std::nullopt),
  };
  EXPECT_EQ(uniqueDomains(sessions), (std::vector<std::string>{"example.org", "github.com"}));
}

// A day's tasks are read from its first to its next local midnight. Where the clocks jump at midnight
// the day starts at 01:00 and the next still at 00:00: 24 hours from the start would take in the first
// hour of the next day.
TEST(LocalDayOf, RunsFromTheDaysFirstMinuteToTheNextLocalMidnight) {
  struct Case {
    const char* name;
    const char* zone;
    int year, month, day, hour;
    const char* wantStart;
    const char* wantEnd;
  };
  const Case cases[] = {
      {"an ordinary day", "Europe/Berlin", 2026, 3, 5, 12, "2026-03-05T00:00:00.000", "2026-03-06T00:00:00.000"},
      {"Berlin's 23-hour day", "Europe/Berlin", 2026, 3, 29, 12, "2026-03-29T00:00:00.000", "2026-03-30T00:00:00.000"},
      {"Santiago's day that starts at 01:00", "America/Santiago", 2026, 9, 6, 12, "2026-09-06T01:00:00.000",
       "2026-09-07T00:00:00.000"},
      {"Santiago's day before it", "America/Santiago", 2026, 9, 5, 12, "2026-09-05T00:00:00.000",
       "2026-09-06T01:00:00.000"},
      {"Santiago's 25-hour day", "America/Santiago", 2026, 4, 4, 12, "2026-04-04T00:00:00.000", "2026-04-05T00:00:00.000"},
      {"Asuncion's day that starts at 01:00", "America/Asuncion", 2023, 10, 1, 12, "2023-10-01T01:00:00.000",
       "2023-10-02T00:00:00.000"},
      {"Asuncion's 25-hour day", "America/Asuncion", 2024, 3, 23, 12, "2024-03-23T00:00:00.000", "2024-03-24T00:00:00.000"},
  };
  for (const Case& c : cases) {
    testing::ScopedTimeZone zone(c.zone);
    const DateRange day = localDayOf(DateTime::local(c.year, c.month, c.day, c.hour));
    EXPECT_EQ(day.start.toIso8601String(), c.wantStart) << c.name;
    EXPECT_EQ(day.end.toIso8601String(), c.wantEnd) << c.name;
  }
}

TEST(AiInsightsDate, UsesTheDatesCalendarFieldsAsHeld) {
  testing::ScopedTimeZone zone("Asia/Tokyo");
  EXPECT_EQ(aiInsightsDate(DateTime::local(2026, 3, 5)), "2026-03-05");
  EXPECT_EQ(aiInsightsDate(DateTime::utc(2026, 3, 5, 23, 0)), "2026-03-05");  // not converted to local
  EXPECT_EQ(aiInsightsDate(DateTime::local(999, 1, 2)), "999-01-02");
}

}  // namespace
}  // namespace tovra
