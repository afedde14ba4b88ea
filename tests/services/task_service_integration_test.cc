// Scheduled tasks that ended before today return to the backlog, and nothing else changes.
#include "app/services/task_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/store/app_repository.h"
#include "tests/store/app_repository_fixture.h"

namespace tovra {
namespace {

using models::Task;

class TaskServiceTest : public testing::RepositoryTest {
 protected:
  TaskServiceTest() {
    configure();
    clock.setNowMicros(DateTime::local(2026, 3, 5, 10, 0).microsecondsSinceEpoch());
  }

  void store(const std::string& id, const char* status, DateTime start, DateTime end) {
    runUntilComplete(repository().upsert(
        Task{.id = id, .title = id, .status = status, .scheduledStart = start, .scheduledEnd = end}));
  }
  std::map<std::string, std::string> statuses() {
    std::map<std::string, std::string> out;
    for (const Task& t : runUntilComplete(repository().get<Task>(ReadPolicy::localOnly))) out[*t.id] = t.status;
    return out;
  }


  TaskService service() { return TaskService(AppRepository::sharedInstance(), [] { return std::nullopt; }); }
};

TEST_F(TaskServiceTest, OnlyScheduledTasksEndedBeforeMidnightGoBackWithTheirWindow) {
  const DateTime midnight = DateTime::local(2026, 3, 5);
  store("stale", "scheduled", DateTime::local(2026, 3, 4, 9, 0), DateTime::local(2026, 3, 4, 10, 0));
  store("at-midnight", "scheduled", DateTime::local(2026, 3, 4, 23, 0), midnight);
  store("today", "scheduled", DateTime::local(2026, 3, 5, 9, 0), DateTime::local(2026, 3, 5, 9, 30));
  store("done", "completed", DateTime::local(2026, 3, 4, 9, 0), DateTime::local(2026, 3, 4, 10, 0));

  const std::vector<Task> saved = runUntilComplete(service().revertStaleScheduledTasks());

  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(*saved[0].id, "stale");
  EXPECT_EQ(saved[0].scheduledStart, DateTime::local(2026, 3, 4, 9, 0));
  EXPECT_EQ(saved[0].scheduledEnd, DateTime::local(2026, 3, 4, 10, 0));
  EXPECT_EQ(statuses(), (std::map<std::string, std::string>{
                            {"stale", "backlog"}, {"at-midnight", "scheduled"}, {"today", "scheduled"}, {"done", "completed"}}));
}

TEST_F(TaskServiceTest, TheDaysTasksAreThoseWhoseWindowOverlapsItInAnyStatus) {
  const DateTime midnight = DateTime::local(2026, 3, 5);
  store("ended-at-midnight", "scheduled", DateTime::local(2026, 3, 4, 23, 0), midnight);
  store("across-midnight", "scheduled", DateTime::local(2026, 3, 4, 23, 0), DateTime::local(2026, 3, 5, 0, 30));
  store("done-today", "completed", DateTime::local(2026, 3, 5, 9, 0), DateTime::local(2026, 3, 5, 9, 30));
  store("starts-tomorrow", "scheduled", DateTime::local(2026, 3, 6), DateTime::local(2026, 3, 6, 1, 0));
  runUntilComplete(repository().upsert(Task{.id = "backlog", .title = "backlog", .status = "backlog"}));

  std::vector<std::string> ids;
  for (const Task& t : runUntilComplete(service().getTasksInRange(midnight, DateTime::local(2026, 3, 6)))) ids.push_back(*t.id);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"across-midnight", "done-today"}));
}

}  // namespace
}  // namespace tovra
