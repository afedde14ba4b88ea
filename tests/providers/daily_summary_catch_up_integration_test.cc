// A past day's summary after the day's block rows went up: the backend sums the blocks it has, so a copy
// read while some were still going up (waiting in the queue, or sent one by one by the start's upload
// of the hours not sent yet) is half computed; once the rest has gone up, the reports show the backend's
// final figures without a restart.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <vector>

#include "app/core/ids/uuid.h"
#include "app/models/app_session.h"
#include "app/models/category.h"
#include "app/models/daily_summary.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/providers/categories_actions.h"
#include "app/providers/classification_writes.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/dashboard_shell.h"
#include "app/providers/local_data_reset.h"
#include "app/providers/reports_model.h"
#include "app/providers/root_keep_alive.h"
#include "app/services/aggregation/daily_summary_catch_up.h"
#include "tests/providers/provider_graph_fixture.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;
using testing::settle;
using Json = nlohmann::ordered_json;

class DailySummaryCatchUpGraphTest : public testing::ProviderGraphTest {
 protected:
  DailySummaryCatchUpGraphTest() {
    clock.setNowMicros(DateTime::local(2026, 3, 7, 15, 0).microsecondsSinceEpoch());
    configure();
    user = signUp();
    coding = storeCategory(1, "Coding", true);
    games = storeCategory(8, "Entertainment", false);
  }
  ~DailySummaryCatchUpGraphTest() override {
    if (shell) shell->unmount();
    if (model) model->unmount();
  }

  std::shared_ptr<const models::Category> storeCategory(int id, const char* name, bool focus) {
    return std::make_shared<const models::Category>(runUntilComplete(repository().localDatabase().upsert(
        models::Category{.id = id, .displayName = name, .colorHex = "#111111", .isFocusCategory = focus})));
  }
  models::HourlyCategoryAggregate upsertBlock(std::shared_ptr<const models::Category> category, DateTime start,
                                              std::int64_t seconds, int switches, std::string id = Uuid::v4()) {
    return runUntilComplete(repository().upsert(models::HourlyCategoryAggregate{.id = std::move(id),
                                                                                .userId = user,
                                                                                .category = std::move(category),
                                                                                .hour = start.toUtc(),
                                                                                .durationSeconds = seconds,
                                                                                .switchCount = switches}));
  }
  // A session tracked on this device and never uploaded (before cloud sync, or before the sign-in).
  void storeLocalSession(std::shared_ptr<const models::Category> category, DateTime start, std::chrono::minutes length,
                         std::string app = {}) {
    runUntilComplete(repository().localDatabase().upsert(models::AppSession{
        .id = Uuid::v4(),
        .userId = user,
        .appName = app.empty() ? category->displayName : app,
        .category = category,
        .startTime = start,
        .endTime = start + length,
        .durationSeconds = std::chrono::duration_cast<std::chrono::seconds>(length).count()}));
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
  // Where in the backend's log each read of the day's summary by its id stands.
  std::vector<std::size_t> summaryReads() {
    std::vector<std::size_t> at;
    const std::string id = "id=eq." + models::dailySummaryId(user, day);
    const auto& log = backend.requests();
    for (std::size_t i = 0; i < log.size(); ++i)
      if (log[i].method == "GET" && log[i].path == "/rest/v1/daily_summaries" && log[i].query.find(id) != std::string::npos)
        at.push_back(i);
    return at;
  }
  std::optional<std::size_t> lastBlockUpload() {
    std::optional<std::size_t> at;
    const auto& log = backend.requests();
    for (std::size_t i = 0; i < log.size(); ++i)
      if (log[i].method == "POST" && log[i].path == "/rest/v1/hourly_category_aggregates") at = i;
    return at;
  }

  testing::ScopedTimeZone berlin{"Europe/Berlin"};
  const DateTime day = DateTime::local(2026, 3, 2);
  std::string user;
  std::shared_ptr<const models::Category> coding;
  std::shared_ptr<const models::Category> games;
  std::shared_ptr<ReportsModel> model;
  std::shared_ptr<DashboardShell> shell;
};

// How Monday's later blocks went up after its summary was first read.
enum class WentUp { fromTheQueue, atOnceAtAStart, lastWaitingOneSuperseded };

struct Upload {
  const char* name;
  WentUp how;
  double score;  // of the final summary
  double switchesPerHour;
};

void PrintTo(const Upload& c, std::ostream* out) { *out << c.name; }

class DailySummaryCatchUpReportTest : public DailySummaryCatchUpGraphTest, public ::testing::WithParamInterface<Upload> {};

TEST_P(DailySummaryCatchUpReportTest, TheReportShowsTheFinalSummaryOnceTheDaysBlocksHaveGoneUp) {
  const Upload& c = GetParam();
  std::vector<ProviderSubscription> alive = keepRootProvidersAlive(graph());
  std::string waitingId;
  if (c.how == WentUp::atOnceAtAStart) {
    // A week of history on this device, none of it uploaded: the start's upload sends its blocks.
    storeLocalSession(coding, DateTime::local(2026, 3, 2, 9, 0), 15min);
    storeLocalSession(games, DateTime::local(2026, 3, 2, 9, 15), 15min);
    storeLocalSession(coding, DateTime::local(2026, 3, 2, 9, 30), 30min);
  } else {
    // One block of Monday reached the backend; the start-up re-read took the summary of it alone.
    upsertBlock(coding, DateTime::local(2026, 3, 2, 9, 0), 900, 0);
    runUntilComplete(repository().get<models::DailySummary>());
    settle();
    ASSERT_TRUE(localSummary());
    ASSERT_DOUBLE_EQ(localSummary()->efficiencyScore, 100.0);
    // The day's other blocks wait in the queue.
    backend.script({"POST", "/rest/v1/hourly_category_aggregates", 503, "{}", 2});
    upsertBlock(games, DateTime::local(2026, 3, 2, 9, 15), 900, 3);
    waitingId = *upsertBlock(coding, DateTime::local(2026, 3, 2, 9, 30), 1800, 1).id;
    ASSERT_EQ(jobs().size(), 2u);
  }

  ReportsModel::View view;
  model = ReportsModel::create(graph(), std::move(view));
  model->selectDate(day);
  loaded();
  backend.clearRequests();

  switch (c.how) {
    case WentUp::fromTheQueue:
      // One job per tick: no read while a block still waits.
      for (int tick = 0; tick < 10 && !jobs().empty(); ++tick) {
        clock.advance(5s);
        settle();
        if (!jobs().empty()) {
          EXPECT_TRUE(summaryReads().empty()) << "tick " << tick;
        }
      }
      break;
    case WentUp::lastWaitingOneSuperseded:
      clock.advance(5s);
      settle();
      ASSERT_EQ(jobs().size(), 1u);
      EXPECT_TRUE(summaryReads().empty());
      // A rebuild writes the waiting block anew: the new write replaces the job and goes up at once.
      upsertBlock(coding, DateTime::local(2026, 3, 2, 9, 30), 900, 1, waitingId);
      break;
    case WentUp::atOnceAtAStart:
      shell = DashboardShell::create(graph(), DashboardShell::View());
      runUntilComplete(shell->pregenerateWeeklyStats());
      break;
  }
  settle();
  clock.advance(DailySummaryCatchUp::kQuiet);
  settle();
  ASSERT_TRUE(jobs().empty());

  // The day was read once, after its last block went up.
  const std::vector<std::size_t> reads = summaryReads();
  ASSERT_EQ(reads.size(), 1u);
  ASSERT_TRUE(lastBlockUpload());
  EXPECT_GT(reads.front(), *lastBlockUpload());

  const Json final = backendSummary();
  ASSERT_TRUE(final.is_object());
  EXPECT_DOUBLE_EQ(final["efficiency_score"].get<double>(), c.score);
  const std::optional<models::DailySummary> local = localSummary();
  ASSERT_TRUE(local);
  EXPECT_DOUBLE_EQ(local->efficiencyScore, c.score);
  EXPECT_EQ(local->focusSeconds, final["focus_seconds"].get<std::int64_t>());
  EXPECT_EQ(local->switchCount, final["switch_count"].get<std::int64_t>());

  const ReportsSnapshot shown = loaded();
  EXPECT_DOUBLE_EQ(shown.insights.averageScore, c.score);
  EXPECT_DOUBLE_EQ(shown.insights.switchesPerHour, c.switchesPerHour);  // over the hours of blocks stored here
}

INSTANTIATE_TEST_SUITE_P(
    HowTheBlocksWentUp, DailySummaryCatchUpReportTest,
    ::testing::Values(Upload{"FromTheQueue", WentUp::fromTheQueue, 75.0, 4.0},
                      Upload{"AtOnceByTheStartsUploadOfUnsentHours", WentUp::atOnceAtAStart, 75.0, 2.0},
                      Upload{"TheLastWaitingOneSupersededByAWriteSentAtOnce", WentUp::lastWaitingOneSuperseded, 66.7,
                             4 / 0.75}),
    [](const ::testing::TestParamInfo<Upload>& info) { return std::string(info.param.name); });

// A reset of the local data takes the repository anew, and the catch-up with it: the days it had noted
// are read through the new repository rather than forgotten.
TEST_F(DailySummaryCatchUpGraphTest, DaysNotedBeforeALocalDataResetAreReadAfterIt) {
  AppConfig config = AppConfig::instance();
  config.supabaseUrl = backend.baseUrl();
  config.supabaseAnonKey = testing::kClientKey;
  AppConfig::replaceForTesting(config);
  std::vector<ProviderSubscription> alive = keepRootProvidersAlive(graph());
  backend.script({"POST", "/rest/v1/hourly_category_aggregates", 503, "{}", 2});
  upsertBlock(coding, DateTime::local(2026, 3, 2, 9, 0), 900, 0);
  upsertBlock(games, DateTime::local(2026, 3, 2, 9, 15), 900, 3);
  clock.advance(5s);
  settle();
  ASSERT_EQ(jobs().size(), 1u);  // Monday's first block went up and is noted; its second waits
  ASSERT_TRUE(summaryReads().empty());

  runUntilComplete(graph().read(localDataResetProvider)->clear());
  settle();

  EXPECT_EQ(summaryReads().size(), 1u);
  const std::optional<models::DailySummary> local = localSummary();
  ASSERT_TRUE(local);
  EXPECT_DOUBLE_EQ(local->efficiencyScore, backendSummary()["efficiency_score"].get<double>());
}

// A rule change rebuilds every day it touches, one block row after another with nothing waiting in the
// queue between two of them. Each of those days is read once, after its last row went up, and the
// screens refresh a bounded number of times, not once per row.
struct Remap {
  const char* name;
  int days;             // the days back from Friday 6 March on which "Code" was used
  bool otherAppToo;     // each of those days also has a session that keeps its category
  bool firstRowRefused;  // the first block row is refused once, so it goes up later from the queue
};

void PrintTo(const Remap& c, std::ostream* out) { *out << c.name; }

class DailySummaryCatchUpRemapTest : public DailySummaryCatchUpGraphTest, public ::testing::WithParamInterface<Remap> {};

TEST_P(DailySummaryCatchUpRemapTest, ARuleChangeOverManyDaysReadsEachDayOnceAfterItsLastRow) {
  const Remap& c = GetParam();
  const auto backendCategories = runUntilComplete(repository().get<models::Category>(ReadPolicy::awaitRemote));
  std::optional<models::Category> design;
  for (const auto& category : backendCategories)
    if (category.displayName == "Design") design = category;
  ASSERT_TRUE(design);

  std::map<std::string, std::string> dateOfSummary;  // summary id -> local date
  for (int k = 1; k <= c.days; ++k) {
    const DateTime day = DateTime::local(2026, 3, 7).addDays(-k);
    storeLocalSession(coding, day + 9h, 50min, "Code");
    if (c.otherAppToo) storeLocalSession(games, day + 11h, 20min);
    dateOfSummary[models::dailySummaryId(user, day)] = day.toLocal().toIso8601String().substr(0, 10);
  }
  std::vector<ProviderSubscription> alive = keepRootProvidersAlive(graph());
  int refreshes = 0;
  alive.push_back(graph().listen(dashboardRefreshProvider, [&refreshes](int, int) { ++refreshes; }));
  settle();
  backend.clearRequests();
  if (c.firstRowRefused) backend.script({"POST", "/rest/v1/hourly_category_aggregates", 503, "{}", 1});

  runUntilComplete(remapItem(writesThrough(graph()), RuleField::appName, "Code", *design));
  for (int tick = 0; tick < 20; ++tick) {
    clock.advance(5s);
    settle();
  }
  ASSERT_TRUE(jobs().empty());

  // Where in the backend's log each day's last block row went up, and where its summary was read.
  std::map<std::string, std::size_t> lastRow;
  std::map<std::string, std::vector<std::size_t>> reads;
  const auto& log = backend.requests();
  for (std::size_t i = 0; i < log.size(); ++i) {
    const auto& request = log[i];
    if (request.method == "POST" && request.path.rfind("/rest/v1/hourly_", 0) == 0 && request.status / 100 == 2) {
      Json body = Json::parse(request.body, nullptr, false);
      if (!body.is_array()) body = Json::array({body});
      for (const auto& row : body) {
        const std::optional<DateTime> hour = DateTime::tryParse(row.value("hour", ""));
        if (hour) lastRow[hour->toLocal().toIso8601String().substr(0, 10)] = i;
      }
    }
    if (request.method == "GET" && request.path == "/rest/v1/daily_summaries")
      for (const auto& [id, date] : dateOfSummary)
        if (request.query.find("id=eq." + id) != std::string::npos) reads[date].push_back(i);
  }
  ASSERT_EQ(lastRow.size(), static_cast<std::size_t>(c.days)) << "every day's blocks were rebuilt and went up";
  for (const auto& [id, date] : dateOfSummary) {
    ASSERT_EQ(reads[date].size(), 1u) << date;
    EXPECT_GT(reads[date].front(), lastRow[date]) << date << " was read before its last block row went up";
  }
  // The remap's own refresh and one for the days read again.
  EXPECT_EQ(refreshes, 2);
}

INSTANTIATE_TEST_SUITE_P(
    RuleChanges, DailySummaryCatchUpRemapTest,
    ::testing::Values(Remap{"ThirtyDaysOfOneApp", 30, false, false},
                      Remap{"ThirtyOneDaysBesideAnAppThatKeepsItsCategory", 31, true, false},
                      Remap{"ThirtyDaysWhoseFirstRowWaitsInTheQueue", 30, true, true}),
    [](const ::testing::TestParamInfo<Remap>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovra
