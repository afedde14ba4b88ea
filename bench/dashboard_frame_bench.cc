// One dashboard frame over a day of 2,000 sessions: the body's computations (focus metrics, the
// doughnut's groups, both top lists, the timeline's blocks) and the timeline, doughnut and focus ring
// painted into a cairo image surface of 1100×720. Target: median under 8 ms.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/components/dashboard/doughnut_painter.h"
#include "app/components/dashboard/focus_ring_painter.h"
#include "app/components/dashboard/timeline_painter.h"
#include "app/models/app_session.h"
#include "app/models/category.h"
#include "app/models/session_block.h"
#include "app/models/task.h"
#include "app/services/dashboard/macro_distribution.h"
#include "app/services/dashboard/top_activities.h"
#include "app/services/sessions/chart_data_helper.h"

namespace {

using namespace tovra;
using models::AppSession;
using models::Category;

struct Day {
  CategoryMap categories;
  std::vector<AppSession> sessions;  // newest first, as the body gets them
  std::vector<models::Task> tasks;
  DateTime date = DateTime::local(2026, 3, 5, 18);
};

const Day& day() {
  static const Day* d = [] {
    auto* out = new Day;
    const char* names[] = {"Coding", "Design", "Writing", "Planning", "Communication", "Meetings", "Learning",
                           "Entertainment", "Miscellaneous"};
    std::vector<std::shared_ptr<const Category>> categories;
    for (int i = 0; i < 9; ++i) {
      Category c{.id = i + 1, .displayName = names[i], .colorHex = "#10ac84", .isFocusCategory = i < 3 || i == 6,
                 .isWorkCategory = i < 7, .isDistractionCategory = i == 7};
      out->categories.put(i + 1, c);
      categories.push_back(std::make_shared<const Category>(c));
    }
    const char* apps[] = {"Code", "Firefox", "Slack", "Figma", "Terminal", "Zoom", "Obsidian", "Spotify", "Files",
                          "Notion", "Mail", "Calendar"};
    const char* titles[] = {"github.com | Issues", "youtube.com | Music", "docs.rs | tokio", "main.cc", "Inbox"};
    std::mt19937 random(7);
    DateTime at = DateTime::local(2026, 3, 5, 6);
    for (int i = 0; i < 2000; ++i) {
      const int seconds = 5 + static_cast<int>(random() % 30);
      const int app = static_cast<int>(random() % 12);
      AppSession s{.id = std::to_string(i), .appName = apps[app], .windowTitle = std::string(titles[random() % 5]),
                   .category = categories[random() % 9], .startTime = at,
                   .endTime = at + std::chrono::seconds(seconds), .durationSeconds = seconds};
      out->sessions.insert(out->sessions.begin(), std::move(s));
      at += std::chrono::seconds(seconds + static_cast<int>(random() % 10));
    }
    out->tasks.push_back(models::Task{.title = "Ship", .status = "scheduled",
                                      .scheduledStart = DateTime::local(2026, 3, 5, 9),
                                      .scheduledEnd = DateTime::local(2026, 3, 5, 11)});
    return out;
  }();
  return *d;
}

// What the body computes from the day before it paints.
struct Computed {
  TodayMetrics metrics;
  MacroDistribution groups;
  std::vector<TopActivity> apps;
  std::vector<TopActivity> sites;
  std::vector<models::SessionBlock> blocks;

  explicit Computed(const Day& d)
      : metrics(ChartDataHelper::calculateTodayMetrics(d.sessions, &d.categories)),
        groups(MacroDistribution::of(d.sessions, &d.categories)),
        apps(topActivities(d.sessions, TopActivitiesType::apps, &d.categories)),
        sites(topActivities(d.sessions, TopActivitiesType::websites, &d.categories)),
        blocks(models::SessionBlock::groupWithTasks(d.sessions, d.tasks)) {}
};

void BM_DashboardFrame(benchmark::State& state) {
  const Day& d = day();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1100, 720);
  cairo_t* cr = cairo_create(surface);
  for (auto _ : state) {
    const Computed c(d);
    const auto& [metrics, groups, apps, sites, blocks] = c;
    std::vector<models::SessionBlock> taskBlocks;
    for (const auto& b : blocks)
      if (b.task()) taskBlocks.push_back(b);

    cairo_save(cr);
    cairo_translate(cr, 28, 28);
    TimelinePainter{.sessions = &d.sessions, .date = d.date, .taskBlocks = &taskBlocks, .categories = &d.categories}
        .paint(cr, 1044, 140);
    cairo_restore(cr);
    DoughnutPainter doughnut;
    for (std::size_t i = 0; i < groups.groups.size(); ++i)
      doughnut.sections.push_back({.value = groups.groups[i].percent, .color = groups.groups[i].color,
                                   .ringWidth = i == 0 ? 34.0 : 25.0, .label = "42%"});
    cairo_save(cr);
    cairo_translate(cr, 48, 260);
    doughnut.paint(cr, 200, 140);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, 600, 280);
    FocusRingPainter{metrics.score, false}.paint(cr, 90);
    cairo_restore(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(apps.size() + sites.size());
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_DashboardFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

namespace {

// The frame's two halves on their own, to tell where its time goes.
void BM_DashboardComputations(benchmark::State& state) {
  const Day& d = day();
  for (auto _ : state) {
    const Computed c(d);
    benchmark::DoNotOptimize(c.apps.size() + c.sites.size() + c.blocks.size() + c.groups.groups.size() +
                             c.metrics.score);
  }
}
BENCHMARK(BM_DashboardComputations)->Unit(benchmark::kMillisecond);

void BM_TimelinePaint(benchmark::State& state) {
  const Day& d = day();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1100, 720);
  cairo_t* cr = cairo_create(surface);
  for (auto _ : state) {
    TimelinePainter{.sessions = &d.sessions, .date = d.date, .categories = &d.categories}.paint(cr, 1044, 140);
    cairo_surface_flush(surface);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}
BENCHMARK(BM_TimelinePaint)->Unit(benchmark::kMillisecond);

}  // namespace
