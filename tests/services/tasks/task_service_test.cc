// TaskService's pure parts: the 15-minute grid, the task nearest to a moment, the copy builder, chips.
#include "app/services/tasks/task_service.h"

#include <gtest/gtest.h>

#include "app/core/async/virtual_scheduler.h"

namespace tovra {
namespace {

using models::Task;

DateTime at(int hour, int minute, int second = 0) { return DateTime::local(2026, 3, 5, hour, minute, second); }

Task windowed(const char* id, std::optional<DateTime> start, std::optional<DateTime> end) {
  return Task{.id = id, .title = id, .status = "scheduled", .scheduledStart = start, .scheduledEnd = end};
}

TEST(TaskServiceSnapToGrid, CutsDownToTheQuarterHourCountedFromTheDaysMidnight) {
  struct Case { DateTime in; DateTime want; };
  const Case cases[] = {
      {at(10, 14, 59), at(10, 0)},
      {at(10, 15), at(10, 15)},
      {at(23, 59), at(23, 45)},
      {at(0, 0), at(0, 0)},
      {at(10, 14, 59).toUtc(), at(10, 0)},  // a UTC value snaps on the local grid
  };
  for (const Case& c : cases) EXPECT_TRUE(TaskService::snapToGrid(c.in).isAtSameMomentAs(c.want)) << c.in;
}

TEST(TaskServiceNearestTask, PrefersTheLatestCoveringStartElseTheNearestStart) {
  const Task early = windowed("early", at(9, 0), at(12, 0));
  const Task late = windowed("late", at(10, 0), at(11, 0));
  const Task before = windowed("before", at(7, 0), at(7, 30));
  const Task after = windowed("after", at(13, 0), at(14, 0));
  const Task startOnly = windowed("start-only", at(10, 29), std::nullopt);
  const Task endOnly = windowed("end-only", std::nullopt, at(10, 31));
  struct Case { std::vector<Task> tasks; DateTime t; std::optional<std::string> want; };
  const Case cases[] = {
      {{early, late}, at(10, 30), "late"},                 // both cover: the later start
      {{late, early}, at(10, 30), "late"},
      {{early, late}, at(11, 0), "early"},                 // late's end is not covering
      {{before, after}, at(8, 0), "before"},               // ended an hour ago, start still nearest
      {{before, after}, at(11, 0), "after"},
      {{startOnly, endOnly, after}, at(10, 30), "after"},  // partial windows ignored
      {{startOnly, endOnly}, at(10, 30), std::nullopt},
      {{}, at(10, 30), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto found = TaskService::nearestTask(c.tasks, c.t);
    EXPECT_EQ(found ? found->id : std::nullopt, c.want) << c.t;
  }
}

TEST(TaskServiceWithScheduledCopy, IsANewUnlinkedTaskThatKeepsItsSource) {
  VirtualScheduler clock(at(8, 0).microsecondsSinceEpoch());
  ScopedScheduler scoped(clock);
  auto category = std::make_shared<const models::Category>(models::Category::builtInMiscellaneous());
  const Task source{.id = "src", .userId = "ann", .title = "Write", .notes = "n", .status = "backlog",
                    .estimatedDurationMinutes = 30, .category = category, .categoryId = category->id,
                    .projectId = "p", .completedAt = at(7, 0), .externalProvider = "github",
                    .externalEventId = "o/r#1", .externalSyncedAt = at(7, 0), .createdAt = at(6, 0)};

  const Task copy = TaskService::withScheduledCopy(source, at(9, 0), at(10, 0), "copy");

  EXPECT_EQ(copy.id, "copy");
  EXPECT_EQ(copy.status, "scheduled");
  EXPECT_EQ(copy.sourceTaskId, "src");
  ASSERT_TRUE(copy.sourceTask);
  EXPECT_EQ(copy.sourceTask->id, "src");
  EXPECT_EQ(copy.userId, "ann");
  EXPECT_EQ(copy.categoryId, category->id);
  EXPECT_EQ(copy.estimatedDurationMinutes, 30);
  EXPECT_FALSE(copy.projectId || copy.completedAt || copy.externalProvider || copy.externalEventId || copy.externalSyncedAt);
  EXPECT_EQ(copy.createdAt, DateTime::now());

  const Task moved = TaskService::withSchedule(source, at(9, 0), at(10, 0));
  EXPECT_EQ(moved.status, "scheduled");
  EXPECT_EQ(moved.completedAt, at(7, 0));  // a completed task scheduled again keeps its completion time
  EXPECT_EQ(moved.externalEventId, "o/r#1");
}

TEST(TaskServiceChips, AChipIsRecognisedByItsIdAndTurnsBackIntoItsCard) {
  const Task chip{.id = "external-card:github:o/r#1", .title = "Fix", .notes = "Body", .status = "backlog",
                  .externalProvider = "github", .externalEventId = "o/r#1"};
  EXPECT_TRUE(TaskService::isExternalCardChip(chip));
  EXPECT_FALSE(TaskService::isExternalCardChip(Task{.id = "card:github", .title = "x"}));
  EXPECT_EQ(TaskService::cardFromChip(chip),
            (models::ExternalTaskCard{.id = "o/r#1", .provider = "github", .title = "Fix", .description = "Body"}));
  EXPECT_THROW(TaskService::cardFromChip(Task{.id = "external-card:x:1", .title = "x"}), std::invalid_argument);
}

}  // namespace
}  // namespace tovra
