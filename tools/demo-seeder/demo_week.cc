#include "tools/demo-seeder/demo_week.h"

#include <chrono>
#include <memory>

#include "app/core/ids/uuid.h"
#include "app/services/sessions/block_row_ids.h"
#include "tools/demo-seeder/demo_history.h"

namespace tovra::demo {

namespace {

struct PlannedSeed {
  int weekday;  // days after the week's Sunday
  int hour, minute, minutes;
  const char* title;
  int category;  // 0: none
  bool done = false;
};

constexpr PlannedSeed kPlanned[] = {
    {1, 10, 30, 60, "Sprint planning", 4},
    {1, 11, 0, 90, "Write the sync API notes", 3},  // overlaps the planning
    {2, 13, 0, 60, "Design review", 2, true},
    {3, 16, 0, 45, "Refactor the task service", 1},
    {4, 15, 30, 30, "1:1 with Sam", 5},
    {5, 11, 0, 60, "Release checklist", 4},
    {6, 10, 0, 120, "Read: Designing Data-Intensive Apps", 7},
};

struct BacklogSeed {
  const char* title;
  int estimate;  // minutes, 0: none
};

constexpr BacklogSeed kBacklog[] = {
    {"Plan the Q4 roadmap", 60},
    {"Answer the design team's questions", 0},
    {"Update the onboarding docs", 30},
};

// A busy day eight days after the demo day: more tasks than a month cell shows.
constexpr const char* kBusyDay[] = {"Standup", "Code review", "Pairing on sync", "Write tests", "Demo prep"};

}  // namespace

DemoWeek demoWeek(const DateTime& day, const std::optional<std::string>& userId,
                  const std::vector<models::Category>& categories) {
  const CivilFields f = day.toLocal().fields();
  const DateTime midnight = DateTime::local(f.year, f.month, f.day);
  const DateTime sunday = midnight.addDays(-(midnight.weekday() % 7));
  const std::string dateKey = std::to_string(f.year) + "-" + std::to_string(f.month) + "-" + std::to_string(f.day);
  auto idOf = [&](const std::string& what) { return Uuid::v5(Uuid::namespaceOid, "tovra-demo/" + dateKey + "/" + what); };
  auto category = [&](int id) -> std::shared_ptr<const models::Category> {
    if (id < 1 || id > static_cast<int>(categories.size())) return nullptr;
    return std::make_shared<const models::Category>(categories[id - 1]);
  };
  const DateTime now = DateTime::now();

  DemoWeek out;
  int n = 0;
  for (const auto& p : kPlanned) {
    const CivilFields d = sunday.addDays(p.weekday).fields();
    const DateTime start = DateTime::local(d.year, d.month, d.day, p.hour, p.minute);
    models::Task task{.id = idOf("week-task/" + std::to_string(n++)),
                      .userId = userId,
                      .title = p.title,
                      .status = p.done ? "completed" : "scheduled",
                      .scheduledStart = start,
                      .scheduledEnd = start + std::chrono::minutes(p.minutes),
                      .estimatedDurationMinutes = p.minutes,
                      .category = category(p.category)};
    if (p.done) task.completedAt = start + std::chrono::minutes(p.minutes);
    out.tasks.push_back(std::move(task));
  }
  const CivilFields busy = midnight.addDays(8).fields();
  n = 0;
  for (const char* title : kBusyDay) {
    const DateTime start = DateTime::local(busy.year, busy.month, busy.day, 9 + n, 0);
    out.tasks.push_back(models::Task{.id = idOf("busy-task/" + std::to_string(n++)),
                                     .userId = userId,
                                     .title = title,
                                     .status = "scheduled",
                                     .scheduledStart = start,
                                     .scheduledEnd = start + std::chrono::minutes(45),
                                     .category = category(1)});
  }
  n = 0;
  for (const auto& b : kBacklog) {
    models::Task task{.id = idOf("backlog/" + std::to_string(n++)), .userId = userId, .title = b.title, .status = "backlog",
                      .createdAt = now};
    if (b.estimate > 0) task.estimatedDurationMinutes = b.estimate;
    out.tasks.push_back(std::move(task));
  }

  // Working days of the year before the demo day: between one and seven hours, in a fixed pattern. The
  // last eight weeks have their own sessions and blocks (demo_history.h).
  const DateTime historyStart = midnight.addDays(-kHistoryDays);
  for (DateTime d = DateTime::local(f.year - 1, f.month, 1); d < historyStart; d = d.addDays(1)) {
    const CivilFields c = d.fields();
    if (c.weekday >= 6) continue;
    const int hours = 1 + (c.day * 7 + c.month * 3) % 7;
    // Blocks cycle through Coding, Design, Writing (focus) and Planning: three in four are focus.
    const int focusHours = hours - hours / 4;
    out.summaries.push_back(models::DailySummary{.id = models::dailySummaryId(userId.value_or(""), d),
                                                 .userId = userId,
                                                 .date = d,
                                                 .efficiencyScore = 45.0 + (c.day * 5 + c.month * 11) % 45,
                                                 .focusSeconds = focusHours * 3600LL,
                                                 .switchCount = 2 + (c.day + c.month) % 9});
    for (int h = 0; h < hours; ++h) {
      const DateTime block = DateTime::local(c.year, c.month, c.day, 9 + h).toUtc();
      const int categoryId = 1 + (h % 4);
      out.aggregates.push_back(models::HourlyCategoryAggregate{
          .id = blockRowId(categoryBlockIdName(userId.value_or(""), block.toIso8601String(), categoryId)),
          .userId = userId,
          .category = category(categoryId),
          .hour = block,
          .durationSeconds = 3600});
    }
  }
  return out;
}

}  // namespace tovra::demo
