// rebuildDay over a day of 2,000 sessions in a records database file: the tracker rebuilds the day at
// the end of every session, so the common case is a day whose rows are already stored and unchanged.
// Target: under 20 ms per rebuild.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/ids/uuid.h"
#include "app/core/log/app_logger.h"
#include "app/models/app_session.h"
#include "app/models/category.h"
#include "app/models/hourly_app_aggregate.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/models/hourly_project_aggregate.h"
#include "app/models/project.h"
#include "app/platform/credentials/credential_store.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/providers/aggregation_service_provider.h"
#include "app/providers/app_container.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/data_providers.h"
#include "app/services/aggregation/aggregation_service.h"
#include "app/store/app_repository.h"
#include "app/store/data_storage_preference.h"
#include "bench/bench_repository.h"

namespace {

using namespace tovra;
using models::AppSession;
using models::Category;
using models::Project;

const std::string kUser = "3f6c1f4e-8b1a-4d3e-9a57-1c2b3d4e5f60";

struct World : bench::BenchRepository {
  DateTime day;
};

// A repository in a fresh directory, in the device-only mode, holding one day of sessions.
World& world() {
  static World* w = [] {
    auto* made = new World();
    bench::openBenchRepository(*made, "rebuild");
    AppRepository& repository = AppRepository::instance();

    std::vector<std::shared_ptr<const Category>> categories;
    const std::vector<Category> seeds = {
        {.id = 1, .displayName = "Coding", .colorHex = "#111111", .isFocusCategory = true},
        {.id = 2, .displayName = "Email", .colorHex = "#222222", .isWorkCategory = true},
        {.id = 3, .displayName = "Social", .colorHex = "#333333"},
        {.id = 4, .displayName = "Design", .colorHex = "#444444", .isFocusCategory = true},
        {.id = 9, .displayName = "Miscellaneous", .colorHex = "#8395a7"},
    };
    for (const Category& seed : seeds)
      categories.push_back(std::make_shared<const Category>(runUntilComplete(repository.localDatabase().upsert(seed))));
    std::vector<std::shared_ptr<const Project>> projects;
    for (int i = 0; i < 3; ++i) {
      projects.push_back(std::make_shared<const Project>(runUntilComplete(repository.localDatabase().upsert(
          Project{.id = Uuid::v4(), .userId = kUser, .displayName = "Project " + std::to_string(i), .colorHex = "#123456"}))));
    }

    // 2,000 sessions of 5 to 40 seconds between 08:00 and about 20:00 today (the day a pull rebuilds and
    // re-reads; later hours may lie ahead of the clock, which changes nothing here), over 40 applications
    // (a quarter of them browser windows on 30 sites).
    // TOVRA_BENCH_HISTORY_DAYS=N stores the same day N times before it as well: what a device holds after
    // a while, which whole-table reads would pay for on every pull.
    made->day = DateTime::now().startOfLocalDay();
    const char* historyDays = std::getenv("TOVRA_BENCH_HISTORY_DAYS");
    const int days = 1 + (historyDays ? std::atoi(historyDays) : 0);
    std::mt19937 random(42);
    std::vector<AppSession> sessions;
    DateTime cursor;
    for (int i = 0; i < 2000 * days; ++i) {
      if (i % 2000 == 0) cursor = made->day.addDays(-(days - 1 - i / 2000)) + std::chrono::hours(8);
      const int app = static_cast<int>(random() % 40);
      const bool browser = app < 10;
      const std::int64_t seconds = 5 + static_cast<std::int64_t>(random() % 36);
      AppSession session{.id = Uuid::v4(),
                         .userId = kUser,
                         .appName = browser ? "Firefox" : "App " + std::to_string(app),
                         .windowTitle = browser ? "site" + std::to_string(random() % 30) + ".example.com - Firefox"
                                                : "Document " + std::to_string(random() % 100),
                         .category = categories[random() % categories.size()],
                         .startTime = cursor,
                         .endTime = cursor + std::chrono::seconds(seconds),
                         .durationSeconds = seconds};
      if (random() % 4 == 0) session.project = projects[random() % projects.size()];
      sessions.push_back(std::move(session));
      cursor += std::chrono::seconds(seconds + static_cast<std::int64_t>(random() % 3));
    }
    runUntilComplete(repository.localDatabase().upsertAll(std::move(sessions)));
    return made;
  }();
  return *w;
}

Task<void> eraseAggregates(AppRepository& repository) {
  auto erase = [](sqlite::Connection& c) {
    c.execute("DELETE FROM HourlyCategoryAggregate");
    c.execute("DELETE FROM HourlyAppAggregate");
    c.execute("DELETE FROM HourlyProjectAggregate");
  };
  co_await repository.localDatabase().database()->run(std::move(erase));
}

Task<std::int64_t> countAggregates(AppRepository& repository) {
  auto count = [](sqlite::Connection& c) {
    return c.queryOne("SELECT (SELECT COUNT(*) FROM HourlyCategoryAggregate) + (SELECT COUNT(*) FROM HourlyAppAggregate) + "
                      "(SELECT COUNT(*) FROM HourlyProjectAggregate) AS n")
        ->getInt("n")
        .value_or(0);
  };
  co_return co_await repository.localDatabase().database()->run(std::move(count));
}

// The day is stored and unchanged: reads, computes, compares, writes nothing.
void BM_RebuildUnchangedDay(benchmark::State& state) {
  World& w = world();
  AppRepository& repository = AppRepository::instance();
  const AggregationService aggregation;
  runUntilComplete(aggregation.rebuildDay(repository, *w.preferences, kUser, w.day));
  runUntilComplete(w.preferences->flush());  // the first rebuild's writes must not run into the timings
  for (auto _ : state) runUntilComplete(aggregation.rebuildDay(repository, *w.preferences, kUser, w.day));
}
BENCHMARK(BM_RebuildUnchangedDay)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Nothing stored yet and nothing in the synced set: every row is written and its key recorded.
void BM_RebuildDayFromScratch(benchmark::State& state) {
  World& w = world();
  AppRepository& repository = AppRepository::instance();
  for (auto _ : state) {
    state.PauseTiming();
    runUntilComplete(eraseAggregates(repository));
    const AggregationService aggregation;  // an empty synced set
    w.preferences->remove(AggregationService::kSyncedHoursKey);
    runUntilComplete(w.preferences->flush());
    state.ResumeTiming();
    runUntilComplete(aggregation.rebuildDay(repository, *w.preferences, kUser, w.day));
  }
  state.counters["rows"] = static_cast<double>(runUntilComplete(countAggregates(repository)));
}
BENCHMARK(BM_RebuildDayFromScratch)->Unit(benchmark::kMillisecond)->Iterations(3);

// What a pull of the dashboard does once the day is stored: the rebuild, the refresh counter raised,
// and today's sessions read again through the provider graph. Target: median under 20 ms wall.
void BM_RebuildRefreshAndReread(benchmark::State& state) {
  World& w = world();
  AppRepository& repository = AppRepository::instance();
  std::unique_ptr<ProviderContainer> container = makeAppContainer(*w.preferences);
  const AggregationService aggregation = container->read(aggregationServiceProvider);
  runUntilComplete(aggregation.rebuildDay(repository, *w.preferences, kUser, w.day));
  runUntilComplete(w.preferences->flush());
  runUntilComplete(container->read(todaySessionsProvider.future()));
  for (auto _ : state) {
    runUntilComplete(aggregation.rebuildDay(repository, *w.preferences, kUser, w.day));
    container->read(dashboardRefreshProvider.notifier()).triggerRefresh();
    runUntilComplete(container->read(todaySessionsProvider.future()));
  }
}
BENCHMARK(BM_RebuildRefreshAndReread)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
