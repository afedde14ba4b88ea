// DailySummaryCatchUp against the development backend, which rewrites a day's summary from the block rows
// it has: the days whose queued blocks went up are read again once no block waits and block sends have
// been quiet a while, each day once and one refresh per drain; nothing for other uploads, nor while
// summaries stay on the device.
#include "app/services/aggregation/daily_summary_catch_up.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/core/ids/uuid.h"
#include "app/models/category.h"
#include "app/models/daily_summary.h"
#include "app/models/hourly_app_aggregate.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/models/task.h"
#include "app/services/aggregation/block_upload_days.h"
#include "tests/store/app_repository_fixture.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;
using testing::settle;
using Json = nlohmann::ordered_json;
using Mode = DataStoragePreference;

struct QueuedDays {
  const char* name;
  std::vector<int> blockDays;  // the March 2026 day of each queued category block
  bool appBlockQueued;         // a block of apps on 2 March waits too
  bool taskQueued;
  Mode modeAtDrain;
  std::set<std::string> wantRead;  // the days whose summaries are read again
};

void PrintTo(const QueuedDays& c, std::ostream* out) { *out << c.name; }

class DailySummaryCatchUpTest : public testing::RepositoryTest, public ::testing::WithParamInterface<QueuedDays> {
 protected:
  DailySummaryCatchUpTest() {
    clock.setNowMicros(DateTime::local(2026, 3, 7, 15, 0).microsecondsSinceEpoch());
    configure();
    user = signUp();
    coding = std::make_shared<const models::Category>(runUntilComplete(repository().localDatabase().upsert(
        models::Category{.id = 1, .displayName = "Coding", .colorHex = "#111111", .isFocusCategory = true})));
  }

  // The summary ids the backend was asked for, as their dates.
  std::multiset<std::string> daysRead() {
    std::map<std::string, std::string> dateOf;
    for (int d = 1; d <= 7; ++d) {
      char date[16];
      std::snprintf(date, sizeof date, "2026-03-%02d", d);
      dateOf[models::dailySummaryId(user, std::string_view(date))] = date;
    }
    std::multiset<std::string> out;
    for (const auto& request : backend.requestsTo("GET", "/rest/v1/daily_summaries"))
      for (const auto& [id, date] : dateOf)
        if (request.query.find("id=eq." + id) != std::string::npos) out.insert(date);
    return out;
  }
  bool blockWaits() { return runUntilComplete(repository().uploadQueue().waitsToWrite(blockRowTables())); }

  testing::ScopedTimeZone berlin{"Europe/Berlin"};
  std::string user;
  std::shared_ptr<const models::Category> coding;
};

TEST_P(DailySummaryCatchUpTest, ReadsTheDaysOfQueuedBlocksOnceNoneWaits) {
  const QueuedDays& c = GetParam();
  int refreshes = 0;
  auto catchUp = DailySummaryCatchUp::create(AppRepository::sharedInstance(), [&refreshes] { ++refreshes; });

  // Each upload's first send is refused, so it waits for the queue's ticks.
  const int blocks = static_cast<int>(c.blockDays.size()) + (c.appBlockQueued ? 1 : 0);
  backend.script({"POST", "/rest/v1/hourly_", 503, "{}", blocks});
  backend.script({"POST", "/rest/v1/tasks", 503, "{}", 1});
  int quarter = 0;
  for (int day : c.blockDays)
    runUntilComplete(repository().upsert(models::HourlyCategoryAggregate{
        .id = Uuid::v4(), .userId = user, .category = coding,
        .hour = DateTime::local(2026, 3, day, 9, 15 * (quarter++ % 4)).toUtc(), .durationSeconds = 600, .switchCount = 2}));
  if (c.appBlockQueued)
    runUntilComplete(repository().upsert(models::HourlyAppAggregate{
        .id = Uuid::v4(), .userId = user, .appName = "Code", .category = coding,
        .hour = DateTime::local(2026, 3, 2, 11, 0).toUtc(), .durationSeconds = 300}));
  if (c.taskQueued)
    runUntilComplete(repository().upsert(models::Task{.id = Uuid::v4(), .userId = user, .title = "Write", .status = "backlog"}));
  DataPreferences::setCurrent(c.modeAtDrain);
  backend.clearRequests();

  for (int tick = 0; tick < 20 && !jobs().empty(); ++tick) {
    clock.advance(5s);
    settle();
    if (blockWaits()) {
      EXPECT_TRUE(daysRead().empty()) << "tick " << tick;
    }
  }
  ASSERT_TRUE(jobs().empty());
  clock.advance(DailySummaryCatchUp::kQuiet);
  settle();

  const std::multiset<std::string> read = daysRead();
  EXPECT_EQ(read, std::multiset<std::string>(c.wantRead.begin(), c.wantRead.end()));
  EXPECT_EQ(backend.requestsTo("GET", "/rest/v1/daily_summaries").size(), c.wantRead.size());
  EXPECT_EQ(refreshes, c.wantRead.empty() ? 0 : 1);
  // What was read is the backend's final figure of the day.
  DataPreferences::setCurrent(Mode::cloudSync);
  for (const auto& row : backend.tableRows("daily_summaries")) {
    if (!c.wantRead.count(row.value("date", ""))) continue;
    auto local = runUntilComplete(repository().get<models::DailySummary>(
        RecordQuery::whereEquals("id", row["id"]), ReadPolicy::localOnly));
    ASSERT_EQ(local.size(), 1u) << row.dump();
    EXPECT_EQ(local[0].focusSeconds, row["focus_seconds"].get<std::int64_t>()) << row.dump();
    EXPECT_EQ(local[0].switchCount, row["switch_count"].get<std::int64_t>()) << row.dump();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drains, DailySummaryCatchUpTest,
    ::testing::Values(
        QueuedDays{"blocks of two days: each day read once, one refresh", {2, 2, 3}, false, false, Mode::cloudSync,
                   {"2026-03-02", "2026-03-03"}},
        QueuedDays{"a block of apps counts as a block", {}, true, false, Mode::cloudSync, {"2026-03-02"}},
        QueuedDays{"a task left waiting does not hold the read back", {4}, false, true, Mode::cloudSync, {"2026-03-04"}},
        QueuedDays{"only a task went up: nothing read", {}, false, true, Mode::cloudSync, {}},
        QueuedDays{"summaries kept on the device: nothing read", {2}, false, false, Mode::offlineOnly, {}}),
    [](const ::testing::TestParamInfo<QueuedDays>& info) { return "Case" + std::to_string(info.index); });

// A second drain reads its own days again: the first catch-up does not use them up.
TEST_F(DailySummaryCatchUpTest, EachDrainReadsItsDaysAgain) {
  int refreshes = 0;
  auto catchUp = DailySummaryCatchUp::create(AppRepository::sharedInstance(), [&refreshes] { ++refreshes; });
  for (int round = 1; round <= 2; ++round) {
    backend.script({"POST", "/rest/v1/hourly_category_aggregates", 503, "{}", 1});
    runUntilComplete(repository().upsert(models::HourlyCategoryAggregate{
        .id = Uuid::v4(), .userId = user, .category = coding,
        .hour = DateTime::local(2026, 3, 2, 9 + round, 0).toUtc(), .durationSeconds = 600}));
    for (int tick = 0; tick < 5 && !jobs().empty(); ++tick) {
      clock.advance(5s);
      settle();
    }
    clock.advance(DailySummaryCatchUp::kQuiet);
    settle();
    EXPECT_EQ(daysRead().count("2026-03-02"), static_cast<std::size_t>(round));
    EXPECT_EQ(daysRead().size(), static_cast<std::size_t>(round));
    EXPECT_EQ(refreshes, round);
  }
}

// Block rows sent at once, one after another: the read waits until no row has gone up for the quiet
// while, however long the run of rows lasts.
TEST_F(DailySummaryCatchUpTest, EachRowSentPutsTheReadOffUntilTheRowsHaveBeenQuietAWhile) {
  struct Case {
    std::chrono::milliseconds gap;  // between two rows of Monday
    int wantReads;
  };
  const Case cases[] = {{0ms, 1}, {1000ms, 1}, {2900ms, 1}, {4000ms, 6}};
  int refreshes = 0;
  auto catchUp = DailySummaryCatchUp::create(AppRepository::sharedInstance(), [&refreshes] { ++refreshes; });
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.gap.count()) + " ms apart");
    backend.clearRequests();
    refreshes = 0;
    for (int row = 0; row < 6; ++row) {
      runUntilComplete(repository().upsert(models::HourlyCategoryAggregate{
          .id = Uuid::v4(), .userId = user, .category = coding,
          .hour = DateTime::local(2026, 3, 2, 9 + row, 0).toUtc(), .durationSeconds = 600}));
      settle();
      if (c.wantReads == 1) EXPECT_TRUE(daysRead().empty()) << "row " << row;
      clock.advance(c.gap);
      settle();
    }
    clock.advance(DailySummaryCatchUp::kQuiet);
    settle();
    const std::vector<std::string> monday(c.wantReads, "2026-03-02");
    EXPECT_EQ(daysRead(), std::multiset<std::string>(monday.begin(), monday.end()));
    EXPECT_EQ(refreshes, c.wantReads);
  }
}

}  // namespace
}  // namespace tovra
