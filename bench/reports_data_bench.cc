// A yearly report over a records database file: 730 days of block aggregates (three categories ×
// 40 blocks a day), read and split into the current and previous range, then the category data, the
// trend, the insight values and the habit lists that one build of the screen computes.
// Target: median under 50 ms.
// TOVRA_BENCH_SESSIONS_PER_DAY=N also stores N sessions on each of the 730 days (none by default): the
// habit lists are summed from the range's sessions, so this shows what a device with a year of tracking pays.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/ids/uuid.h"
#include "app/core/log/app_logger.h"
#include "app/models/app_session.h"
#include "app/models/category.h"
#include "app/models/daily_summary.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/platform/credentials/credential_store.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/services/reports/report_category_data.h"
#include "app/services/reports/report_data_loader.h"
#include "app/services/reports/report_insights.h"
#include "app/services/reports/report_trend.h"
#include "app/store/app_repository.h"
#include "app/store/data_storage_preference.h"
#include "bench/bench_repository.h"

namespace {

using namespace tovra;
using models::Category;

struct World : bench::BenchRepository {
  CategoryMap categories;
  std::vector<models::DailySummary> summaries;
};

World& world() {
  static World* w = [] {
    auto* made = new World();
    bench::openBenchRepository(*made, "reports");
    AppRepository& repository = AppRepository::instance();

    const std::vector<Category> seeds = {
        {.id = 1, .displayName = "Coding", .isFocusCategory = true},
        {.id = 2, .displayName = "Email", .isWorkCategory = true},
        {.id = 3, .displayName = "Social"},
    };
    for (const Category& c : seeds) made->categories.put(*c.id, c);
    std::vector<models::HourlyCategoryAggregate> rows;
    const DateTime today = DateTime::now().startOfLocalDay();
    for (int back = 1; back <= 730; ++back) {
      const DateTime day = today.addDays(-back);
      for (int block = 0; block < 40; ++block) {
        const DateTime start = day + std::chrono::minutes(8 * 60 + block * 15);
        for (const Category& c : seeds)
          rows.push_back({.id = Uuid::v4(), .category = std::make_shared<const Category>(c), .hour = start.toUtc(),
                          .durationSeconds = 200 + block});
      }
      made->summaries.push_back({.date = day, .efficiencyScore = 50, .focusSeconds = 3 * 3600, .switchCount = 6});
    }
    runUntilComplete(repository.localDatabase().upsertAll(std::move(rows)));

    const char* perDay = std::getenv("TOVRA_BENCH_SESSIONS_PER_DAY");
    const int sessionsPerDay = perDay ? std::atoi(perDay) : 0;
    for (int back = 1; back <= 730 && sessionsPerDay > 0; ++back) {
      std::vector<models::AppSession> sessions;
      DateTime cursor = today.addDays(-back) + std::chrono::hours(8);
      for (int i = 0; i < sessionsPerDay; ++i) {
        const Category& c = seeds[static_cast<std::size_t>(i) % seeds.size()];
        sessions.push_back({.id = Uuid::v4(),
                            .userId = "bench-user",
                            .appName = i % 4 == 0 ? "Firefox" : "App " + std::to_string(i % 40),
                            .windowTitle = "site" + std::to_string(i % 30) + ".example.com - Firefox",
                            .category = std::make_shared<const Category>(c),
                            .startTime = cursor,
                            .endTime = cursor + std::chrono::seconds(20),
                            .durationSeconds = 20});
        cursor += std::chrono::seconds(21);
      }
      runUntilComplete(repository.localDatabase().upsertAll(std::move(sessions)));
    }
    return made;
  }();
  return *w;
}

void BM_YearlyReport(benchmark::State& state) {
  World& w = world();
  std::shared_ptr<AppRepository> repository = AppRepository::instance().shared_from_this();
  const DateTime now = DateTime::now();
  const std::vector<models::AppSession> today;
  const ReportToday context{now, &today, &w.categories, nullptr};
  for (auto _ : state) {
    const ReportRange range = report_ranges::rangeFor(now, ReportInterval::yearly);
    const ReportRange previous = report_ranges::previousRange(range, ReportInterval::yearly);
    ReportData data = runUntilComplete(loadReportData(repository, range, previous, nullptr, now));
    const PeriodCategoryData current = report_category_data::compile(data.currentAggs, w.categories);
    benchmark::DoNotOptimize(report_category_data::compile(data.previousAggs, w.categories));
    benchmark::DoNotOptimize(report_trend::points(ReportInterval::yearly, now, range, w.summaries, context));
    const auto days = report_insights::insightDays(ReportInterval::yearly, now, range, w.summaries, context);
    benchmark::DoNotOptimize(
        report_insights::compute(ReportInterval::yearly, now, days, current, data.currentAggs, w.categories, context));
    benchmark::DoNotOptimize(data.currentHabits);
  }
}
BENCHMARK(BM_YearlyReport)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The store's share of the above: reading and splitting the two ranges' rows alone.
void BM_YearlyReportLoadOnly(benchmark::State& state) {
  world();
  std::shared_ptr<AppRepository> repository = AppRepository::instance().shared_from_this();
  const DateTime now = DateTime::now();
  for (auto _ : state) {
    const ReportRange range = report_ranges::rangeFor(now, ReportInterval::yearly);
    const ReportRange previous = report_ranges::previousRange(range, ReportInterval::yearly);
    benchmark::DoNotOptimize(runUntilComplete(loadReportData(repository, range, previous, nullptr, now)));
  }
}
BENCHMARK(BM_YearlyReportLoadOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
