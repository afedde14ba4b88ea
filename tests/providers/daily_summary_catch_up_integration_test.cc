// A past day's summary after the day's block rows waited in the upload queue: the backend sums the
// blocks it has, so the copy read at start-up is half computed; once the queue has sent the rest, the
// reports show the backend's final figures without a restart.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "app/core/ids/uuid.h"
#include "app/models/category.h"
#include "app/models/daily_summary.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/providers/reports_model.h"
#include "app/providers/root_keep_alive.h"
#include "tests/providers/provider_graph_fixture.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;
using testing::settle;
using Json = nlohmann::ordered_json;

class DailySummaryCatchUpReportTest : public testing::ProviderGraphTest {
 protected:
  DailySummaryCatchUpReportTest() {
    clock.setNowMicros(DateTime::local(2026, 3, 7, 15, 0).microsecondsSinceEpoch());
    configure();
    user = signUp();
    coding = storeCategory(1, "Coding", true);
    games = storeCategory(8, "Entertainment", false);
  }
  ~DailySummaryCatchUpReportTest() override {
    if (model) model->unmount();
  }

  std::shared_ptr<const models::Category> storeCategory(int id, const char* name, bool focus) {
    return std::make_shared<const models::Category>(runUntilComplete(repository().localDatabase().upsert(
        models::Category{.id = id, .displayName = name, .colorHex = "#111111", .isFocusCategory = focus})));
  }
  void upsertBlock(std::shared_ptr<const models::Category> category, DateTime start, std::int64_t seconds, int switches) {
    runUntilComplete(repository().upsert(models::HourlyCategoryAggregate{.id = Uuid::v4(),
                                                                         .userId = user,
                                                                         .category = std::move(category),
                                                                         .hour = start.toUtc(),
                                                                         .durationSeconds = seconds,
                                                                         .switchCount = switches}));
  }
  std::optional<models::DailySummary> localSummary() {
    auto rows = runUntilComplete(repository().get<models::DailySummary>(
        RecordQuery::whereEquals("id", models::dailySummaryId(user, day)), ReadPolicy::localOnly));
    if (rows.empty()) return std::nullopt;
    return rows.front();
  }
  Json backendSummary() {
    for (const auto& row : backend.tableRows("daily_summaries"))
      if (row.value("date", "") == "2026-03-02") return Json(row);
    return Json();
  }
  ReportsSnapshot loaded() {
    ReportsSnapshot s = model->snapshot();
    for (int i = 0; i < 50 && s.phase == ReportsSnapshot::Phase::loading; ++i) {
      settle();
      s = model->snapshot();
    }
    return s;
  }
  std::size_t summaryReads() { return backend.requestsTo("GET", "/rest/v1/daily_summaries").size(); }

  testing::ScopedTimeZone berlin{"Europe/Berlin"};
  const DateTime day = DateTime::local(2026, 3, 2);
  std::string user;
  std::shared_ptr<const models::Category> coding;
  std::shared_ptr<const models::Category> games;
  std::shared_ptr<ReportsModel> model;
};

TEST_F(DailySummaryCatchUpReportTest, TheReportShowsTheFinalSummaryOnceTheDaysQueuedBlocksHaveGoneUp) {
  std::vector<ProviderSubscription> alive = keepRootProvidersAlive(graph());
  // One block of Monday reached the backend; the start-up re-read took the summary of it alone.
  upsertBlock(coding, DateTime::local(2026, 3, 2, 9, 0), 900, 0);
  runUntilComplete(repository().get<models::DailySummary>());
  settle();
  ASSERT_TRUE(localSummary());
  ASSERT_DOUBLE_EQ(localSummary()->efficiencyScore, 100.0);
  // The day's other blocks wait in the queue.
  backend.script({"POST", "/rest/v1/hourly_category_aggregates", 503, "{}", 2});
  upsertBlock(games, DateTime::local(2026, 3, 2, 9, 15), 900, 3);
  upsertBlock(coding, DateTime::local(2026, 3, 2, 9, 30), 1800, 1);
  ASSERT_EQ(jobs().size(), 2u);

  ReportsModel::View view;
  model = ReportsModel::create(graph(), std::move(view));
  model->selectDate(day);
  const ReportsSnapshot before = loaded();
  ASSERT_DOUBLE_EQ(before.insights.averageScore, 100.0);
  ASSERT_DOUBLE_EQ(before.insights.switchesPerHour, 0.0);
  backend.clearRequests();

  // One job per tick: no read while a block still waits, one read when none is left.
  for (int tick = 0; tick < 10 && !jobs().empty(); ++tick) {
    clock.advance(5s);
    settle();
    if (!jobs().empty()) {
      EXPECT_EQ(summaryReads(), 0u) << "tick " << tick;
    }
  }
  ASSERT_TRUE(jobs().empty());
  settle();
  EXPECT_EQ(summaryReads(), 1u);

  const Json final = backendSummary();
  ASSERT_TRUE(final.is_object());
  ASSERT_DOUBLE_EQ(final["efficiency_score"].get<double>(), 75.0);
  const std::optional<models::DailySummary> local = localSummary();
  ASSERT_TRUE(local);
  EXPECT_DOUBLE_EQ(local->efficiencyScore, 75.0);
  EXPECT_EQ(local->focusSeconds, final["focus_seconds"].get<std::int64_t>());
  EXPECT_EQ(local->switchCount, final["switch_count"].get<std::int64_t>());

  const ReportsSnapshot shown = loaded();
  EXPECT_DOUBLE_EQ(shown.insights.averageScore, 75.0);
  EXPECT_DOUBLE_EQ(shown.insights.switchesPerHour, 4.0);  // over the hour of blocks stored here
}

}  // namespace
}  // namespace tovra
