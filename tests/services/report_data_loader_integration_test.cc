// The reports' load reads only its two ranges from the store: a row on either edge of a range must land
// where the whole-table read put it, for blocks stored as UTC instants and sessions stored as wall clocks.
#include "app/services/report_data_loader.h"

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

  template <class R>
  static std::vector<std::string> ids(const std::vector<R>& records) {
    std::vector<std::string> out;
    for (const R& r : records) out.push_back(*r.id);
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

  const ReportData data = load();
  EXPECT_EQ(ids(data.currentAggs), (std::vector<std::string>{"current-last-block", "current-start"}));
  EXPECT_EQ(ids(data.previousAggs), (std::vector<std::string>{"previous-last-block", "previous-start"}));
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
        .id = c.id, .userId = "local", .appName = "Code", .startTime = c.start, .endTime = c.start + minutes(5),
        .durationSeconds = 300}));

  EXPECT_EQ(ids(load().currentSessions), (std::vector<std::string>{"at-start", "last-instant", "utc-last-day"}));
}

}  // namespace
}  // namespace tovra
