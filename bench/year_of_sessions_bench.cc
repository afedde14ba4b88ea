// A year of stored history: re-classifying 100,000 sessions after a rule change, and the year view's
// read of its category blocks. Both run on the UI thread's loop; while they run, a 1 ms timer on that
// loop notes the longest stretch it had to wait, which is how long the window could not draw or answer.
// Targets: no stretch over 16 ms while re-classifying; the year read costs what the year holds, not
// what the device holds.
//
//   TOVRA_BENCH_YEARS=N stores N years of blocks before this one as well (default 3).
#include <benchmark/benchmark.h>

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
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
#include "app/models/hourly_category_aggregate.h"
#include "app/models/tracking_rule.h"
#include "app/platform/credentials/credential_store.h"
#include "app/platform/prefs/preferences_store.h"
#include "app/providers/app_container.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/data_providers.h"
#include "app/services/categories/categorization_engine.h"
#include "app/services/tracking/session_reclassifier.h"
#include "app/store/app_repository.h"
#include "app/store/data_storage_preference.h"
#include "app/store/offline/read_policy.h"
#include "bench/bench_repository.h"

namespace {

using namespace tovra;
using models::AppSession;
using models::Category;
using models::HourlyCategoryAggregate;
using models::TrackingRule;

const std::string kUser = "7d2c0a4e-1b3f-4c5d-8e9f-0a1b2c3d4e5f";
constexpr int kSessions = 100'000;

struct World : bench::BenchRepository {
  std::vector<std::shared_ptr<const Category>> categories;
  int year = 0;
  std::size_t blocksStored = 0;
  std::size_t blocksOfYear = 0;
};

// Between construction and destruction, the longest wait of a 1 ms timer on the UI thread's loop.
class LoopStall {
 public:
  LoopStall() : _last(Clock::now()) { _source = g_timeout_add(1, &LoopStall::_tick, this); }
  ~LoopStall() { g_source_remove(_source); }
  double longestMs() {
    _note();
    return std::chrono::duration<double, std::milli>(_longest).count();
  }

 private:
  using Clock = std::chrono::steady_clock;
  static gboolean _tick(gpointer data) {
    static_cast<LoopStall*>(data)->_note();
    return G_SOURCE_CONTINUE;
  }
  void _note() {
    const Clock::time_point now = Clock::now();
    _longest = std::max(_longest, now - _last);
    _last = now;
  }
  guint _source = 0;
  Clock::time_point _last;
  Clock::duration _longest{};
};

// Rules like a long-lived account's: mostly application and website rules, some with title patterns.
std::vector<TrackingRule> rules(const std::vector<std::shared_ptr<const Category>>& categories) {
  std::vector<TrackingRule> out;
  auto rule = [&](std::optional<std::string> app, std::optional<std::string> domain, std::optional<std::string> regex) {
    out.push_back(TrackingRule{.userId = kUser,
                               .appName = std::move(app),
                               .urlDomain = std::move(domain),
                               .windowTitleRegex = std::move(regex),
                               .category = categories[out.size() % categories.size()]});
  };
  for (int i = 0; i < 200; ++i) rule("App " + std::to_string(i), std::nullopt, std::nullopt);
  for (int i = 0; i < 200; ++i) rule(std::nullopt, "site" + std::to_string(i) + ".example.com", std::nullopt);
  for (int i = 0; i < 50; ++i) rule("App " + std::to_string(i), std::nullopt, "ticket-" + std::to_string(i));
  for (int i = 0; i < 20; ++i) rule(std::nullopt, std::nullopt, "project-" + std::to_string(i) + "\\b");
  return out;
}

// A repository in a fresh directory, in the device-only mode: 100,000 sessions over the last 365 days
// and, for the year view, 15-minute blocks of two categories over working hours of this year and the
// years before.
World& world() {
  static World* w = [] {
    auto* made = new World();
    bench::openBenchRepository(*made, "year");
    AppRepository& repository = AppRepository::instance();

    const std::vector<Category> seeds = {
        {.id = 1, .displayName = "Coding", .colorHex = "#111111", .isFocusCategory = true},
        {.id = 2, .displayName = "Email", .colorHex = "#222222", .isWorkCategory = true},
        {.id = 3, .displayName = "Social", .colorHex = "#333333"},
        {.id = 4, .displayName = "Design", .colorHex = "#444444", .isFocusCategory = true},
    };
    for (const Category& seed : seeds)
      made->categories.push_back(std::make_shared<const Category>(runUntilComplete(repository.localDatabase().upsert(seed))));

    // Each session stored with the category the rules give it, as after an earlier walk.
    const CategorizationEngine engine(rules(made->categories), {}, Category::builtInMiscellaneous());
    std::mt19937 random(7);
    const DateTime today = DateTime::now().startOfLocalDay();
    std::vector<AppSession> sessions;
    for (int i = 0; i < kSessions; ++i) {
      const int day = i * 365 / kSessions;
      const DateTime start = today.addDays(-365 + day) + std::chrono::hours(8) +
                             std::chrono::seconds(static_cast<std::int64_t>(random() % (10 * 3600)));
      const int app = static_cast<int>(random() % 240);
      const bool browser = app >= 200;
      const std::int64_t seconds = 5 + static_cast<std::int64_t>(random() % 120);
      AppSession session{.id = Uuid::v4(),
                         .userId = kUser,
                         .appName = browser ? "Firefox" : "App " + std::to_string(app),
                         .windowTitle = browser ? "site" + std::to_string(random() % 260) + ".example.com - Firefox"
                                                : "ticket-" + std::to_string(random() % 80) + " - editor",
                         .startTime = start,
                         .endTime = start + std::chrono::seconds(seconds),
                         .durationSeconds = seconds};
      session.category = engine.resolve(session.appName, *session.windowTitle);
      session.categoryId = session.category->id;
      sessions.push_back(std::move(session));
      if (sessions.size() == 10'000) runUntilComplete(repository.localDatabase().upsertAll(std::exchange(sessions, {})));
    }
    runUntilComplete(repository.localDatabase().upsertAll(std::move(sessions)));

    made->year = today.toLocal().year();
    const char* yearsText = std::getenv("TOVRA_BENCH_YEARS");
    const int yearsBefore = yearsText ? std::atoi(yearsText) : 3;
    std::vector<HourlyCategoryAggregate> blocks;
    for (int year = made->year - yearsBefore; year <= made->year; ++year) {
      for (DateTime day = DateTime::local(year, 1, 1); day < DateTime::local(year + 1, 1, 1); day = day.addDays(1)) {
        for (int quarter = 9 * 4; quarter < 17 * 4; ++quarter) {
          for (int c = 0; c < 2; ++c) {
            blocks.push_back(HourlyCategoryAggregate{.id = Uuid::v4(),
                                                     .userId = kUser,
                                                     .category = made->categories[(quarter + c) % made->categories.size()],
                                                     .hour = (day + std::chrono::minutes(15 * quarter)).toUtc(),
                                                     .durationSeconds = 300});
            if (year == made->year) ++made->blocksOfYear;
            ++made->blocksStored;
          }
        }
        if (blocks.size() >= 10'000) runUntilComplete(repository.localDatabase().upsertAll(std::exchange(blocks, {})));
      }
    }
    runUntilComplete(repository.localDatabase().upsertAll(std::move(blocks)));
    return made;
  }();
  return *w;
}

// "Save and Apply Rule" on a year of sessions already classified by the rules: the walk judges all
// 100,000 and writes none, the longest stretch without a write to yield at.
void BM_ReclassifyAYearOfSessions(benchmark::State& state) {
  World& w = world();
  auto repository = AppRepository::sharedInstance();
  auto engine = std::make_shared<const CategorizationEngine>(rules(w.categories), std::vector<TrackingRule>{},
                                                             Category::builtInMiscellaneous());
  const AggregationService aggregation;
  auto walk = [&] {
    return SessionReclassifier::run(repository, w.preferences.get(), aggregation, kUser,
                                    SessionReclassifier::categoryStep([engine] { return engine; }));
  };
  runUntilComplete(w.preferences->flush());
  double longest = 0;
  for (auto _ : state) {
    LoopStall stall;
    runUntilComplete(walk());
    longest = std::max(longest, stall.longestMs());
  }
  state.counters["sessions"] = kSessions;
  state.counters["longest_ui_hold_ms"] = longest;
}
BENCHMARK(BM_ReclassifyAYearOfSessions)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// For comparison: the walk's read of every stored session alone.
void BM_ReadAYearOfSessions(benchmark::State& state) {
  world();
  auto repository = AppRepository::sharedInstance();
  double longest = 0;
  std::size_t rows = 0;
  for (auto _ : state) {
    // Freed after the stall is noted: freeing 100,000 sessions at once is this bench's own doing (the
    // walk frees them in slices), not part of the read.
    std::vector<AppSession> read;
    {
      LoopStall stall;
      read = runUntilComplete(repository->get<AppSession>(ReadPolicy::localOnly));
      longest = std::max(longest, stall.longestMs());
    }
    rows = read.size();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["longest_ui_hold_ms"] = longest;
}
BENCHMARK(BM_ReadAYearOfSessions)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The year view's read, through the provider as the calendar reads it, after a refresh.
void BM_YearViewRead(benchmark::State& state) {
  World& w = world();
  std::unique_ptr<ProviderContainer> container = makeAppContainer(*w.preferences);
  std::size_t days = runUntilComplete(container->read(yearActivityProvider(w.year).future())).size();
  double longest = 0;
  for (auto _ : state) {
    LoopStall stall;
    container->read(dashboardRefreshProvider.notifier()).triggerRefresh();
    days = runUntilComplete(container->read(yearActivityProvider(w.year).future())).size();
    longest = std::max(longest, stall.longestMs());
  }
  state.counters["days"] = static_cast<double>(days);
  state.counters["blocks_of_year"] = static_cast<double>(w.blocksOfYear);
  state.counters["blocks_stored"] = static_cast<double>(w.blocksStored);
  state.counters["longest_ui_hold_ms"] = longest;
}
BENCHMARK(BM_YearViewRead)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// For comparison: every stored block read, as a read without the year's window does.
void BM_ReadEveryBlock(benchmark::State& state) {
  world();
  auto repository = AppRepository::sharedInstance();
  std::size_t rows = 0;
  for (auto _ : state) rows = runUntilComplete(repository->get<HourlyCategoryAggregate>(ReadPolicy::localOnly)).size();
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ReadEveryBlock)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
