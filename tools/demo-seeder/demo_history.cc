#include "tools/demo-seeder/demo_history.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <utility>

#include "app/core/ids/uuid.h"
#include "app/services/sessions/block_row_ids.h"
#include "app/services/sessions/chart_data_helper.h"

namespace tovra::demo {

namespace {

struct Seed {
  int hour, minute, minutes;
  const char* app;
  const char* title;
  int category;
};

// A working day's shape; each day drops and stretches some of it (see below).
constexpr Seed kWorkday[] = {
    {8, 50, 50, "Code", "report_ranges.cc — tovra", 1},
    {9, 40, 12, "Firefox", "github.com | Pull requests · tovra", 1},
    {9, 52, 35, "Code", "reports_view.cc — tovra", 1},
    {10, 30, 25, "Slack", "#team", 5},
    {11, 0, 45, "Zoom", "Weekly planning", 6},
    {11, 50, 15, "Firefox", "youtube.com | Conference talk", 8},
    {13, 0, 60, "Figma", "Reports — cards", 2},
    {14, 5, 20, "Firefox", "stackoverflow.com | cairo gradients", 7},
    {14, 30, 10, "Spotify", "Daily mix", 8},
    {14, 45, 40, "Obsidian", "Design notes", 3},
    {15, 30, 25, "Notion", "Q4 roadmap", 4},
    {16, 0, 45, "Code", "chart_painter.cc — tovra", 1},
    {16, 50, 20, "Mail", "Inbox", 5},
};

constexpr Seed kWeekend[] = {
    {10, 15, 40, "Firefox", "youtube.com | Cooking", 8},
    {11, 0, 30, "Kindle", "Reading", 7},
    {15, 0, 25, "Firefox", "reddit.com | r/programming", 8},
};

constexpr std::int64_t kBlockMicros = 15LL * 60 * 1'000'000;

}  // namespace

std::vector<models::HourlyCategoryAggregate> blockAggregates(const std::vector<models::AppSession>& sessions,
                                                             const std::optional<std::string>& userId,
                                                             const std::vector<models::Category>& categories) {
  std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> blocks;
  for (const auto& s : sessions) {
    if (!s.endTime) continue;
    const std::int64_t from = s.startTime.microsecondsSinceEpoch(), to = s.endTime->microsecondsSinceEpoch();
    for (std::int64_t b = from - (from % kBlockMicros); b < to; b += kBlockMicros) {
      const std::int64_t overlap = std::min(to, b + kBlockMicros) - std::max(from, b);
      if (overlap > 0) blocks[{b, s.category ? s.category->id.value_or(9) : 9}] += overlap / 1'000'000;
    }
  }
  std::vector<models::HourlyCategoryAggregate> out;
  for (const auto& [key, seconds] : blocks) {
    const DateTime hour = DateTime::fromMicrosecondsSinceEpoch(key.first, true);
    const auto id = static_cast<std::size_t>(key.second);
    out.push_back(models::HourlyCategoryAggregate{
        .id = blockRowId(categoryBlockIdName(userId.value_or(""), hour.toIso8601String(), key.second)),
        .userId = userId,
        .category = id >= 1 && id <= categories.size() ? std::make_shared<const models::Category>(categories[id - 1]) : nullptr,
        .hour = hour,
        .durationSeconds = seconds});
  }
  return out;
}

DemoHistory demoHistory(const DateTime& day, const std::optional<std::string>& userId,
                        const std::vector<models::Category>& categories) {
  const CivilFields f = day.toLocal().fields();
  const DateTime today = DateTime::local(f.year, f.month, f.day);
  auto category = [&](int id) -> std::shared_ptr<const models::Category> {
    if (id < 1 || id > static_cast<int>(categories.size())) return nullptr;
    return std::make_shared<const models::Category>(categories[id - 1]);
  };
  DemoHistory out;
  for (int back = kHistoryDays; back >= 1; --back) {
    const DateTime midnight = today.addDays(-back);
    const CivilFields d = midnight.fields();
    const std::string key = std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
    auto idOf = [&](const std::string& what) { return Uuid::v5(Uuid::namespaceOid, "tovra-demo/" + key + "/" + what); };
    const bool weekend = d.weekday >= 6;
    const int variant = (d.day * 7 + d.month * 5 + d.weekday) % 9;

    std::vector<models::AppSession> daySessions;
    int n = 0;
    auto add = [&](const Seed& s, int index) {
      // Some days skip a few of the steps; lengths stretch or shrink by up to a quarter.
      if (!weekend && (index + variant) % 5 == 0 && variant > 3) return;
      const int minutes = std::max(5, s.minutes * (8 + (variant + index) % 5) / 10);
      const DateTime start = DateTime::local(d.year, d.month, d.day, s.hour, s.minute);
      const std::int64_t seconds = minutes * 60LL;
      daySessions.push_back(models::AppSession{.id = idOf("session/" + std::to_string(n++)),
                                               .userId = userId,
                                               .appName = s.app,
                                               .windowTitle = std::string(s.title),
                                               .category = category(s.category),
                                               .startTime = start,
                                               .endTime = start + std::chrono::seconds(seconds),
                                               .durationSeconds = seconds});
    };
    int index = 0;
    if (weekend) {
      for (const Seed& s : kWeekend) add(s, index++);
    } else {
      for (const Seed& s : kWorkday) add(s, index++);
    }

    for (auto& row : blockAggregates(daySessions, userId, categories)) out.aggregates.push_back(std::move(row));
    const TodayMetrics metrics = ChartDataHelper::calculateTodayMetrics(daySessions);
    out.summaries.push_back(models::DailySummary{.id = models::dailySummaryId(userId.value_or(""), midnight),
                                                 .userId = userId,
                                                 .date = midnight,
                                                 .efficiencyScore = metrics.score,
                                                 .focusSeconds = metrics.focusSeconds,
                                                 .switchCount = metrics.switches});
    for (auto& s : daySessions) out.sessions.push_back(std::move(s));
  }
  return out;
}

}  // namespace tovra::demo
