// The daily usage report over given sessions and a virtual clock: which day is reported, which sessions
// count for it, the uncategorised share, and when the day is marked as reported.
#include "app/services/analytics/daily_usage_reporter.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/analytics/analytics_service.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_analytics_client.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using models::AppSession;
using models::Category;

const auto kDevelopment = std::make_shared<const Category>(
    Category{.id = 1, .displayName = "Development", .isFocusCategory = true, .isWorkCategory = true});
const auto kMiscellaneous = std::make_shared<const Category>(Category::builtInMiscellaneous());

AppSession session(DateTime start, std::int64_t seconds, std::shared_ptr<const Category> category) {
  AppSession s;
  s.appName = "Code";
  s.category = std::move(category);
  s.startTime = start;
  s.endTime = start + std::chrono::seconds(seconds);
  s.durationSeconds = seconds;
  return s;
}

CategoryMap categoryMap() {
  CategoryMap map;
  map.put(1, *kDevelopment);
  map.put(9, *kMiscellaneous);
  return map;
}

struct Case {
  const char* what;
  DateTime now;
  std::vector<AppSession> sessions;
  std::optional<std::string> reportedBefore;
  std::string wantKey;
  std::vector<std::string> wantEvents;
};

TEST(DailyUsageReporter, ReportsThePreviousLocalDayOnceFromTheSessionsThatStartedOnIt) {
  testing::ScopedTimeZone zone("Europe/Berlin");
  const Case cases[] = {
      {"the first of a month reports the last day of the month before",
       DateTime::local(2026, 3, 1, 9, 0),
       {session(DateTime::local(2026, 2, 28, 10, 0), 3600, kDevelopment)},
       std::nullopt,
       "2026-02-28",
       {"daily_summary tracked_minutes=#60 focus_minutes=#60 focus_score=#100 context_switches=#0 "
        "uncategorized_pct=#0"}},
      {"a session from 23:50 counts wholly for its start day, today's and the day before's not at all",
       DateTime::local(2026, 3, 6, 8, 0),
       {session(DateTime::local(2026, 3, 4, 23, 50), 600, kDevelopment),
        session(DateTime::local(2026, 3, 5, 23, 50), 1200, kDevelopment),
        session(DateTime::local(2026, 3, 6, 0, 30), 600, kDevelopment)},
       std::nullopt,
       "2026-03-05",
       {"daily_summary tracked_minutes=#20 focus_minutes=#20 focus_score=#100 context_switches=#0 "
        "uncategorized_pct=#0"}},
      {"1200 of 3600 seconds uncategorised give 33",
       DateTime::local(2026, 3, 6, 8, 0),
       {session(DateTime::local(2026, 3, 5, 9, 0), 2400, kDevelopment),
        session(DateTime::local(2026, 3, 5, 10, 0), 1200, kMiscellaneous)},
       std::nullopt,
       "2026-03-05",
       // 100 × √(2/3) − 1 switch per hour = 80.6
       {"daily_summary tracked_minutes=#60 focus_minutes=#40 focus_score=#81 context_switches=#1 "
        "uncategorized_pct=#33"}},
      {"no tracked time: the day is marked without an event",
       DateTime::local(2026, 3, 6, 8, 0),
       {session(DateTime::local(2026, 3, 5, 9, 0), 0, kDevelopment)},
       std::nullopt,
       "2026-03-05",
       {}},
      {"a day reported already: nothing",
       DateTime::local(2026, 3, 6, 23, 0),
       {session(DateTime::local(2026, 3, 5, 9, 0), 3600, kDevelopment)},
       "2026-03-05",
       "2026-03-05",
       {}},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    VirtualScheduler clock(c.now.microsecondsSinceEpoch());
    ScopedScheduler scoped(clock);
    auto preferences = PreferencesStore::open(dir / "preferences.json");
    if (c.reportedBefore) preferences->setString(DailyUsageReporter::kLastDayKey, *c.reportedBefore);
    testing::RecordingAnalyticsClient client;
    AnalyticsService analytics(client);
    const std::vector<AppSession> sessions = c.sessions;
    DailyUsageReporter reporter(
        *preferences, [sessions](RecordQuery) -> Task<std::vector<AppSession>> { co_return sessions; },
        []() -> Task<CategoryMap> { co_return categoryMap(); }, analytics);

    runUntilComplete(reporter.reportYesterday());
    runUntilComplete(reporter.reportYesterday());  // the same day again: nothing more

    EXPECT_EQ(client.calls, c.wantEvents) << c.what;
    EXPECT_EQ(preferences->getString(DailyUsageReporter::kLastDayKey), c.wantKey) << c.what;
    runUntilComplete(preferences->flush());
  }
}

TEST(DailyUsageReporter, WithoutConsentTheDayIsMarkedButNothingSent) {
  testing::ScopedTimeZone zone("Europe/Berlin");
  testing::TempDir dir;
  VirtualScheduler clock(DateTime::local(2026, 3, 6, 8, 0).microsecondsSinceEpoch());
  ScopedScheduler scoped(clock);
  auto preferences = PreferencesStore::open(dir / "preferences.json");
  testing::RecordingAnalyticsClient client;
  AnalyticsService analytics(client);
  analytics.restoreEnabled(false);
  DailyUsageReporter reporter(
      *preferences,
      [](RecordQuery) -> Task<std::vector<AppSession>> {
        co_return std::vector<AppSession>{session(DateTime::local(2026, 3, 5, 9, 0), 3600, kDevelopment)};
      },
      []() -> Task<CategoryMap> { co_return categoryMap(); }, analytics);

  runUntilComplete(reporter.reportYesterday());

  EXPECT_TRUE(client.events("daily_summary").empty());
  EXPECT_EQ(preferences->getString(DailyUsageReporter::kLastDayKey), "2026-03-05");
  runUntilComplete(preferences->flush());
}

TEST(DailyUsageReporter, AFailedLoadIsLoggedAndLeavesTheDayForTheNextRun) {
  testing::ScopedTimeZone zone("Europe/Berlin");
  testing::TempDir dir;
  testing::LogCapture logs;
  VirtualScheduler clock(DateTime::local(2026, 3, 6, 8, 0).microsecondsSinceEpoch());
  ScopedScheduler scoped(clock);
  auto preferences = PreferencesStore::open(dir / "preferences.json");
  testing::RecordingAnalyticsClient client;
  AnalyticsService analytics(client);
  auto failing = std::make_shared<bool>(true);
  DailyUsageReporter reporter(
      *preferences,
      [failing](RecordQuery) -> Task<std::vector<AppSession>> {
        if (*failing) throw std::runtime_error("database closed");
        co_return std::vector<AppSession>{session(DateTime::local(2026, 3, 5, 9, 0), 3600, kDevelopment)};
      },
      []() -> Task<CategoryMap> { co_return categoryMap(); }, analytics);

  runUntilComplete(reporter.reportYesterday());
  EXPECT_TRUE(logs.has("[DailyUsageReporter] Failed to report daily usage summary | database closed"));
  EXPECT_EQ(preferences->getString(DailyUsageReporter::kLastDayKey), std::nullopt);

  *failing = false;
  runUntilComplete(reporter.reportYesterday());
  EXPECT_EQ(client.events("daily_summary").size(), 1u);
  EXPECT_EQ(preferences->getString(DailyUsageReporter::kLastDayKey), "2026-03-05");
  runUntilComplete(preferences->flush());
}

}  // namespace
}  // namespace tovra
