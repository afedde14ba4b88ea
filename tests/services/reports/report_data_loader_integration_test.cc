// The reports' load reads only its two ranges from the store: a row on either edge of a range must land
// where the whole-table read put it, for blocks stored as UTC instants and sessions stored as wall clocks.
#include "app/services/reports/report_data_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "tests/store/app_repository_fixture.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using models::AppSession;
using models::HourlyCategoryAggregate;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

class ReportDataLoaderTest : public testing::RepositoryTest {
 protected:
  ReportDataLoaderTest() { configure(); }

  // The local block starts of the rows, in order.
  static std::vector<std::string> hours(const std::vector<HourlyCategoryAggregate>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.hour.toLocal().toIso8601String());
    std::sort(out.begin(), out.end());
    return out;
  }

  ReportData load() {
    // Thursday 5 March 2026: 27 Feb – 5 Mar, compared with 20 – 26 Feb.
    const ReportRange current = report_ranges::rangeFor(DateTime::local(2026, 3, 5), ReportInterval::weekly);
    const ReportRange previous = report_ranges::previousRange(current, ReportInterval::weekly);
    // "Now" after both ranges, so no day of them is replaced by live rows.
    return runUntilComplete(
        loadReportData(repository().shared_from_this(), current, previous, nullptr, DateTime::local(2026, 3, 20, 12)));
  }

  testing::ScopedTimeZone berlin{"Europe/Berlin"};
};

TEST_F(ReportDataLoaderTest, BlocksOnTheRangeEdgesLandInTheRightRange) {
  const auto category = std::make_shared<const models::Category>(models::Category::builtInMiscellaneous());
  struct Case {
    const char* id;
    DateTime hour;
  };
  const Case cases[] = {
      {"before-previous", DateTime::local(2026, 2, 19, 23, 45)},
      {"previous-start", DateTime::local(2026, 2, 20)},
      {"previous-last-block", DateTime::local(2026, 2, 26, 23, 45)},
      {"current-start", DateTime::local(2026, 2, 27)},
      {"current-last-block", DateTime::local(2026, 3, 5, 23, 45)},
      {"after-current", DateTime::local(2026, 3, 6)},
  };
  for (const Case& c : cases)
    runUntilComplete(repository().localDatabase().upsert(HourlyCategoryAggregate{
        .id = c.id, .category = category, .hour = c.hour.toUtc(), .durationSeconds = 600}));

  // Each block is alone in its local hour, so each is its own sum, starting at the block.
  const ReportData data = load();
  EXPECT_EQ(hours(data.currentAggs), (std::vector<std::string>{"2026-02-27T00:00:00.000", "2026-03-05T23:45:00.000"}));
  EXPECT_EQ(hours(data.previousAggs), (std::vector<std::string>{"2026-02-20T00:00:00.000", "2026-02-26T23:45:00.000"}));
}

// Past days come summed per local hour; today's day comes row by row, so its running block is live.
TEST_F(ReportDataLoaderTest, PastHoursAreSummedAndTodaysRunningBlockIsLive) {
  const auto category = std::make_shared<const models::Category>(models::Category::builtInMiscellaneous());
  const DateTime now = DateTime::now();
  const DateTime today = now.toLocal().startOfLocalDay();
  const DateTime yesterdayNine = today.addDays(-1) + std::chrono::hours(9);
  const DateTime running = DateTime::fromMicrosecondsSinceEpoch(
      now.microsecondsSinceEpoch() - now.microsecondsSinceEpoch() % (std::int64_t{15} * 60 * 1'000'000), true);
  struct Case {
    const char* id;
    DateTime hour;
    std::int64_t seconds;
  };
  const Case cases[] = {
      {"yesterday-9:00", yesterdayNine, 100},
      {"yesterday-9:15", yesterdayNine + minutes(15), 200},
      {"yesterday-9:45", yesterdayNine + minutes(45), 300},
      {"earlier-today", running - minutes(15), 50},
      {"running-block", running, 999},
  };
  for (const Case& c : cases)
    runUntilComplete(repository().localDatabase().upsert(HourlyCategoryAggregate{
        .id = c.id, .category = category, .hour = c.hour.toUtc(), .durationSeconds = c.seconds}));
  const ReportRange current = report_ranges::rangeFor(now, ReportInterval::weekly);
  const ReportRange previous = report_ranges::previousRange(current, ReportInterval::weekly);
  const ReportRange both{previous.start, current.end};
  // No session today: the running block's stored row gives way to no live row.
  const auto noSessions = std::make_shared<const std::vector<AppSession>>();
  const ReportData data =
      runUntilComplete(loadReportData(repository().shared_from_this(), both, previous, noSessions, now));

  std::int64_t yesterday = 0, todaySeconds = 0;
  for (const auto& row : data.currentAggs) {
    if (row.hour.isAtSameMomentAs(yesterdayNine)) yesterday += row.durationSeconds;
    if (row.hour >= today) todaySeconds += row.durationSeconds;
  }
  EXPECT_EQ(yesterday, 600);
  // Only the earlier block stays (unless the running block is the day's first).
  EXPECT_EQ(todaySeconds, running - minutes(15) >= today ? 50 : 0);
}

TEST_F(ReportDataLoaderTest, SessionsCountByTheirStartsOwnClockAtTheRangeEdges) {
  struct Case {
    const char* id;
    DateTime start;
  };
  const Case cases[] = {
      {"last-second-before", DateTime::local(2026, 2, 26, 23, 59, 59)},
      {"at-start", DateTime::local(2026, 2, 27)},
      {"last-instant", DateTime::local(2026, 3, 6) - milliseconds(1)},
      {"at-end", DateTime::local(2026, 3, 6)},
      // Stored in UTC, they count by the digits written: the instants are 27 Feb 00:30 and 6 Mar 00:30 local.
      {"utc-day-before", DateTime::utc(2026, 2, 26, 23, 30)},
      {"utc-last-day", DateTime::utc(2026, 3, 5, 23, 30)},
  };
  for (const Case& c : cases)
    runUntilComplete(repository().localDatabase().upsert(AppSession{
        .id = c.id, .userId = "local", .appName = c.id, .startTime = c.start, .endTime = c.start + minutes(5),
        .durationSeconds = 300}));

  std::vector<std::string> apps;
  for (const auto& [app, seconds] : load().currentHabits.topApps) apps.push_back(app);
  std::sort(apps.begin(), apps.end());
  EXPECT_EQ(apps, (std::vector<std::string>{"at-start", "last-instant", "utc-last-day"}));
}

}  // namespace
}  // namespace tovra
