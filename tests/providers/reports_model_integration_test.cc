// The reports' model over the app's provider graph and the development backend: one data request per
// date, interval and today's list; the figures of the stored rows; generating the AI summary, which
// replaces the day's row on success, keeps it on failure and asks nothing without a user; a refresh
// without a user rebuilds nothing and loads again.
#include "app/providers/reports_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/core/async/spawn.h"
#include "app/core/ids/uuid.h"
#include "app/models/daily_summary.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/service_providers.h"
#include "app/services/settings/data_preferences_notifier.h"
#include "app/store/data_storage_preference.h"
#include "tests/providers/provider_graph_fixture.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using testing::settle;

class ReportsModelTest : public testing::ProviderGraphTest {
 protected:
  ReportsModelTest() {
    // Saturday 7 March 2026, 15:00.
    clock.setNowMicros(DateTime::local(2026, 3, 7, 15, 0).microsecondsSinceEpoch());
    configure();
  }
  ~ReportsModelTest() override {
    if (model) model->unmount();
  }
  std::shared_ptr<ReportsModel> make() {
    ReportsModel::View view;
    view.changed = [this] { ++changes; };
    view.showError = [this](std::string message) { toasts.push_back(std::move(message)); };
    model = ReportsModel::create(graph(), std::move(view));
    return model;
  }
  // Builds until the screen's data is there.
  ReportsSnapshot loaded() {
    ReportsSnapshot s = model->snapshot();
    for (int i = 0; i < 50 && (s.phase == ReportsSnapshot::Phase::loading || s.ai.isLoading()); ++i) {
      settle();
      s = model->snapshot();
    }
    return s;
  }
  void refresh() {
    graph().read(dashboardRefreshProvider.notifier()).triggerRefresh();
    settle();
  }
  std::optional<std::string> summaryOnShow() {
    const ReportsSnapshot s = loaded();
    if (!s.ai.hasValue() || !s.ai.requireValue()) return std::nullopt;
    return (*s.ai.requireValue())["eod_summary"].get<std::string>();
  }

  testing::ScopedTimeZone berlin{"Europe/Berlin"};
  std::shared_ptr<ReportsModel> model;
  int changes = 0;
  std::vector<std::string> toasts;
};

TEST_F(ReportsModelTest, OneRequestPerDateIntervalAndTodaysList) {
  make();
  loaded();
  EXPECT_EQ(model->requestsStarted(), 1);
  loaded();
  loaded();
  EXPECT_EQ(model->requestsStarted(), 1);  // the same inputs: the same request
  model->setInterval(ReportInterval::weekly);
  loaded();
  EXPECT_EQ(model->requestsStarted(), 2);
  refresh();  // a new list of today's sessions
  loaded();
  EXPECT_EQ(model->requestsStarted(), 3);
  model->shift(-1);
  model->shift(1);  // back to the same date: still a new request for the change in between
  const ReportsSnapshot s = loaded();
  EXPECT_EQ(s.rangeLabel, "Mar 1 - Mar 7, 2026");
}

TEST_F(ReportsModelTest, TheRangesFiguresComeFromTheStoredRows) {
  const auto coding = std::make_shared<const models::Category>(
      models::Category{.id = 1, .displayName = "Coding", .isFocusCategory = true});
  runUntilComplete(repository().localDatabase().upsert(models::HourlyCategoryAggregate{
      .id = Uuid::v4(), .category = coding, .hour = DateTime::local(2026, 3, 2, 9, 0).toUtc(), .durationSeconds = 3600}));
  runUntilComplete(repository().localDatabase().upsert(models::HourlyCategoryAggregate{
      .id = Uuid::v4(), .category = coding, .hour = DateTime::local(2026, 2, 25, 9, 0).toUtc(), .durationSeconds = 1800}));
  runUntilComplete(repository().localDatabase().upsert(models::DailySummary{
      .id = Uuid::v4(), .date = DateTime::local(2026, 3, 1), .efficiencyScore = 70, .focusSeconds = 3600, .switchCount = 3}));
  make();
  model->setInterval(ReportInterval::weekly);
  const ReportsSnapshot s = loaded();
  ASSERT_EQ(s.phase, ReportsSnapshot::Phase::ready);
  EXPECT_EQ(s.currentData.deepWorkHours, 1.0);
  EXPECT_EQ(s.previousData.deepWorkHours, 0.5);
  EXPECT_EQ(s.allocationLabels.second, "This Week");
  ASSERT_EQ(s.trend.size(), 7u);
  EXPECT_EQ(s.trend.front().score, 70);  // the summary of the range's first day
  EXPECT_EQ(s.insights.peakFocusHour, "9:00 AM");
  EXPECT_DOUBLE_EQ(s.insights.averageScore, 10);  // 70 over seven days
}

TEST_F(ReportsModelTest, GeneratingReplacesTheDaysRowInOneStep) {
  const std::string userId = signUp();
  backend.store().insertRow("ai_insights", userId,
                            {{"id", Uuid::v4()}, {"user_id", userId}, {"date", "2026-03-07"},
                             {"eod_summary", "Old summary."}, {"productivity_insights", {"Old tip."}}});
  refresh();
  make();
  EXPECT_EQ(summaryOnShow(), "Old summary.");

  backend.clearRequests();
  runUntilComplete(model->regenerateAiInsights(model->selected()));
  const auto calls = backend.requestsTo("POST", "/functions/v1/generate-ai-insights");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(calls[0].body), nlohmann::json({{"date", "2026-03-07"}}));
  EXPECT_TRUE(backend.requestsTo("DELETE", "/rest/v1/ai_insights").empty());
  const auto shown = summaryOnShow();
  ASSERT_TRUE(shown);
  EXPECT_NE(*shown, "Old summary.");
  EXPECT_EQ(backend.store().visibleRows("ai_insights", userId).size(), 1u);
  EXPECT_TRUE(toasts.empty());
}

// Repeated clicks must not start parallel server calls for one date.
TEST_F(ReportsModelTest, OneGenerationPerDateRunsAtATimeAndTheSnapshotSaysSoWhileItRuns) {
  signUp();
  make();
  loaded();
  backend.clearRequests();
  const DateTime day = model->selected();
  spawn(model->regenerateAiInsights(day), "test");
  spawn(model->regenerateAiInsights(day + std::chrono::hours(2)), "test");  // the same date
  EXPECT_TRUE(model->snapshot().aiGenerating);
  EXPECT_FALSE(model->generatingAiInsights(day.addDays(-1)));
  for (int i = 0; i < 50 && model->snapshot().aiGenerating; ++i) settle();
  EXPECT_FALSE(model->snapshot().aiGenerating);
  EXPECT_EQ(backend.requestsTo("POST", "/functions/v1/generate-ai-insights").size(), 1u);

  runUntilComplete(model->regenerateAiInsights(day));  // once it has ended, a new one starts
  EXPECT_EQ(backend.requestsTo("POST", "/functions/v1/generate-ai-insights").size(), 2u);
}

TEST_F(ReportsModelTest, AFailedGenerationKeepsTheOldSummaryAndSaysSo) {
  const std::string userId = signUp();
  backend.store().insertRow("ai_insights", userId,
                            {{"id", Uuid::v4()}, {"user_id", userId}, {"date", "2026-03-07"},
                             {"eod_summary", "Old summary."}, {"productivity_insights", {"Old tip."}}});
  refresh();
  make();
  EXPECT_EQ(summaryOnShow(), "Old summary.");
  backend.script({.method = "POST", .pathPrefix = "/functions/v1/generate-ai-insights", .status = 500});
  runUntilComplete(model->regenerateAiInsights(model->selected()));
  EXPECT_EQ(backend.store().visibleRows("ai_insights", userId).size(), 1u);
  EXPECT_EQ(summaryOnShow(), "Old summary.");
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].rfind("Generation failed: ", 0), 0u) << toasts[0];
  EXPECT_TRUE(logs.has("[ReportsView] Failed to generate AI insights"));
}

TEST_F(ReportsModelTest, NobodySignedInAsksTheBackendNothing) {
  make();
  const ReportsSnapshot s = loaded();
  ASSERT_TRUE(s.ai.hasValue());
  EXPECT_FALSE(s.ai.requireValue().has_value());  // the call to action
  backend.clearRequests();
  runUntilComplete(model->regenerateAiInsights(model->selected()));
  settle();
  EXPECT_TRUE(backend.requestsTo("POST", "/functions/v1/").empty());
  EXPECT_TRUE(backend.requestsTo("DELETE", "/rest/v1/").empty());
  EXPECT_TRUE(toasts.empty());
}

// An offline mode uploads nothing, and while the choice is unknown uploads wait: the backend could only
// answer that no (or too little) time was tracked. The toast says why.
TEST_F(ReportsModelTest, WhereNothingIsUploadedGeneratingSaysWhyAndAsksNothing) {
  const std::string needsCloud = "Requires cloud backup \u2014 summaries are generated from your synced data.";
  const std::string unknown =
      "Choose where your data is kept first: summaries need cloud backup, and nothing is uploaded until you choose.";
  struct Case {
    std::optional<DataStoragePreference> mode;  // none: the choice lost with the preferences file
    const std::string& why;
  };
  const Case cases[] = {
      {DataStoragePreference::offlineOnly, needsCloud},
      {DataStoragePreference::offlineWithBackup, needsCloud},
      {std::nullopt, unknown},
  };
  signUp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode ? std::string(storageKeyOf(*c.mode)) : "unknown");
    if (c.mode) {
      runUntilComplete(graph().read(dataPreferencesProvider.notifier()).setStoragePreference(*c.mode));
    } else {
      // A start over an unreadable preferences file.
      if (model) model->unmount();
      model.reset();
      container.reset();
      settle();
      preferences->remove(DataPreferences::kStoragePreferenceKey);
      const std::int64_t lostAt = clock.nowMicros() / 1000;
      preferences->setInt(DataPreferences::kStoragePreferenceLostKey, lostAt);
      DataPreferences::setLostAt(lostAt);
    }
    if (!model) make();
    loaded();
    toasts.clear();
    backend.clearRequests();
    runUntilComplete(model->regenerateAiInsights(model->selected()));
    settle();
    EXPECT_TRUE(backend.requestsTo("POST", "/functions/v1/").empty());
    EXPECT_EQ(toasts, std::vector<std::string>{c.why});
  }
}

TEST_F(ReportsModelTest, ARefreshWithoutAUserRebuildsNothingAndLoadsAgain) {
  const auto coding = std::make_shared<const models::Category>(
      models::Category{.id = 1, .displayName = "Coding", .isFocusCategory = true});
  runUntilComplete(repository().localDatabase().upsert(models::AppSession{
      .id = Uuid::v4(), .appName = "Code", .category = coding, .startTime = DateTime::local(2026, 3, 7, 9, 0),
      .endTime = DateTime::local(2026, 3, 7, 10, 0), .durationSeconds = 3600}));
  make();
  loaded();
  EXPECT_EQ(model->requestsStarted(), 1);
  runUntilComplete(model->refresh());
  settle();
  const ReportsSnapshot s = loaded();
  EXPECT_EQ(model->requestsStarted(), 2);
  EXPECT_TRUE(runUntilComplete(repository().get<models::HourlyCategoryAggregate>(ReadPolicy::localOnly)).empty());
  EXPECT_EQ(s.insights.totalHours, 1);  // today's figures are live from its sessions
}

}  // namespace
}  // namespace tovra
