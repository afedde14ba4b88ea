// TaskService on a scratch repository with recording integrations: what is saved, what is pushed to
// whom and in which order, and what the queries see.
#include "app/services/tasks/task_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

#include "app/core/async/capture_failure.h"
#include "app/core/http/path_segment.h"
#include "app/services/tasks/backwards_window_error.h"
#include "app/store/app_repository.h"
#include "tests/store/app_repository_fixture.h"
#include "tests/support/recording_sync_integration.h"

namespace tovra {
namespace {

using models::Task;
using testing::RecordingCompletionSyncIntegration;
using testing::RecordingSyncIntegration;
using testing::SyncJournal;

// Claims a task that no service has claimed yet, as a targeted service's create does.
RecordingSyncIntegration::Push claimingAs(std::string provider, std::vector<Task>* received = nullptr) {
  return [provider, received](Task task) -> tovra::Task<Task> {
    if (received) received->push_back(task);
    if (task.externalProvider) co_return task;
    task.externalProvider = provider;
    task.externalEventId = provider + "-item";
    co_return co_await AppRepository::instance().upsert(std::move(task));
  };
}

tovra::Task<Task> failingPush(Task) {
  throw std::runtime_error("unreadable reply");
  co_return Task{};
}

class TaskServiceTest : public testing::RepositoryTest {
 protected:
  TaskServiceTest() {
    DataPreferences::setCurrent(DataStoragePreference::offlineOnly);  // nothing to upload
    configure();
    clock.setNowMicros(DateTime::local(2026, 3, 5, 10, 0).microsecondsSinceEpoch());
  }

  std::shared_ptr<RecordingSyncIntegration> integration(const std::string& provider) {
    auto made = std::make_shared<RecordingSyncIntegration>(provider, journal);
    integrations.push_back(made);
    return made;
  }
  std::shared_ptr<RecordingCompletionSyncIntegration> completionIntegration(const std::string& provider) {
    auto made = std::make_shared<RecordingCompletionSyncIntegration>(provider, journal);
    integrations.push_back(made);
    return made;
  }
  TaskService service() {
    return TaskService(AppRepository::sharedInstance(), integrations, [this] { return signedIn; });
  }

  Task store(Task task) { return runUntilComplete(repository().upsert(std::move(task))); }
  Task store(const std::string& id, const char* status, std::optional<DateTime> start = std::nullopt,
             std::optional<DateTime> end = std::nullopt) {
    return store(Task{.id = id, .title = id, .status = status, .scheduledStart = start, .scheduledEnd = end});
  }
  std::map<std::string, Task> stored() {
    std::map<std::string, Task> out;
    for (Task& t : runUntilComplete(repository().get<Task>(ReadPolicy::localOnly))) out[*t.id] = std::move(t);
    return out;
  }
  static std::vector<std::string> ids(const std::vector<Task>& tasks) {
    std::vector<std::string> out;
    for (const Task& t : tasks) out.push_back(t.id.value_or("?"));
    return out;
  }

  std::shared_ptr<SyncJournal> journal = std::make_shared<SyncJournal>();
  TaskService::Integrations integrations;
  std::optional<std::string> signedIn;
  const DateTime nine = DateTime::local(2026, 3, 5, 9, 0);
  const DateTime ten = DateTime::local(2026, 3, 5, 10, 0);
};

TEST_F(TaskServiceTest, EachPushGetsThePreviousResultAndTheFirstTargetedServiceClaimsTheTask) {
  std::vector<Task> seenBySecond;
  integration("google_calendar");  // target unset: hands the task on unchanged
  integration("todoist")->onScheduled = claimingAs("todoist");
  integration("trello")->onScheduled = claimingAs("trello", &seenBySecond);
  const Task task = store("t", "backlog");

  const Task result = runUntilComplete(service().scheduleTask(task, nine, ten));

  EXPECT_EQ(*journal, (SyncJournal{"google_calendar.pushScheduledTask t", "todoist.pushScheduledTask t",
                                   "trello.pushScheduledTask t"}));
  ASSERT_EQ(seenBySecond.size(), 1u);
  EXPECT_EQ(seenBySecond[0].externalProvider, "todoist");  // handed the claimed task, so it leaves it alone
  EXPECT_EQ(result.externalProvider, "todoist");
  EXPECT_EQ(stored()["t"].externalProvider, "todoist");
  EXPECT_EQ(stored()["t"].status, "scheduled");
}

TEST_F(TaskServiceTest, APushThatThrowsKeepsTheSaveAndSkipsTheLaterIntegrations) {
  integration("todoist");
  integration("trello")->onScheduled = failingPush;
  integration("github");
  const Task task = store("t", "backlog");

  EXPECT_THROW(runUntilComplete(service().renameTask(task, "Renamed")), std::runtime_error);

  EXPECT_EQ(*journal, (SyncJournal{"todoist.pushScheduledTask t", "trello.pushScheduledTask t"}));
  EXPECT_EQ(stored()["t"].title, "Renamed");
}

// A task linked under an id no request path can hold: that service cannot even form its request.
// Only its push fails; the change stays saved and the services after it still get the task.
TEST_F(TaskServiceTest, AnIdNoPathCanHoldFailsOnlyThatServicesPush) {
  const auto unbuildable = [](Task task) -> tovra::Task<Task> {
    (void)encodePathSegment(task.externalEventId.value_or(""));
    co_return task;
  };
  auto todoist = integration("todoist");
  todoist->onScheduled = unbuildable;
  todoist->onUnscheduled = unbuildable;
  todoist->onDeleted = [unbuildable](Task task) -> tovra::Task<void> { co_await unbuildable(std::move(task)); };
  completionIntegration("trello")->onCompletion = unbuildable;
  completionIntegration("github");
  Task task = store(Task{.id = "t", .title = "t", .status = "scheduled", .scheduledStart = nine, .scheduledEnd = ten,
                         .externalProvider = "todoist", .externalEventId = ".."});

  task = runUntilComplete(service().renameTask(task, "Renamed"));
  EXPECT_EQ(stored()["t"].title, "Renamed");
  task = runUntilComplete(service().unscheduleTask(task));
  EXPECT_FALSE(stored()["t"].scheduledStart.has_value());
  task = runUntilComplete(service().completeTask(task));
  EXPECT_EQ(stored()["t"].status, "completed");
  runUntilComplete(service().deleteTask(task));
  EXPECT_FALSE(stored().contains("t"));

  EXPECT_EQ(*journal, (SyncJournal{"todoist.pushScheduledTask t", "trello.pushScheduledTask t", "github.pushScheduledTask t",
                                   "todoist.pushUnscheduledTask t", "trello.pushUnscheduledTask t",
                                   "github.pushUnscheduledTask t", "trello.pushCompletionChange t",
                                   "github.pushCompletionChange t", "todoist.pushDeletedTask t",
                                   "trello.pushDeletedTask t", "github.pushDeletedTask t"}));
}

TEST_F(TaskServiceTest, AFailedSavePushesNothing) {
  integration("todoist");
  TaskService closed = service();
  runUntilComplete(AppRepository::resetForTesting());

  EXPECT_ANY_THROW(runUntilComplete(closed.scheduleTask(Task{.id = "t", .title = "t", .status = "backlog"}, nine, ten)));
  EXPECT_TRUE(journal->empty());
}

// A window whose end lies before its start reaches neither the store nor any service, from whichever
// write it comes; an outside item of no length still goes through.
TEST_F(TaskServiceTest, AnEndBeforeTheStartIsRefusedBeforeAnythingIsSavedOrPushed) {
  integration("todoist");
  const Task row = store("row", "backlog");
  const Task block = store("block", "scheduled", nine, ten);
  const models::ExternalTaskCard card{.id = "42", .provider = "github", .title = "Fix"};
  const DateTime before = nine - std::chrono::minutes(1);
  const struct {
    const char* what;
    std::function<tovra::Task<Task>()> write;
    bool refused;
  } cases[] = {
      {"a reschedule ending a minute before its start", [&] { return service().scheduleTask(block, nine, before); }, true},
      {"a copy ending before its start", [&] { return service().scheduleTaskCopy(row, nine, before, "copy"); }, true},
      {"an imported card ending before its start",
       [&] { return service().importAndScheduleExternalCard(card, "card-copy", nine, before); }, true},
      {"a planned length below zero", [&] { return service().setPlannedDuration(block, -30); }, true},
      {"an item of no length", [&] { return service().scheduleTask(block, nine, nine); }, false},
  };
  for (const auto& c : cases) {
    journal->clear();
    const auto storedBefore = stored();
    const std::exception_ptr failure = runUntilComplete(captureFailure(c.write())).failure;
    EXPECT_EQ(failureIs<BackwardsWindowError>(failure), c.refused) << c.what;
    if (!c.refused) {
      EXPECT_EQ(stored()["block"].scheduledEnd, nine) << c.what;
      EXPECT_EQ(*journal, (SyncJournal{"todoist.pushScheduledTask block"})) << c.what;
      continue;
    }
    EXPECT_TRUE(journal->empty()) << c.what;
    const auto storedAfter = stored();
    EXPECT_EQ(storedAfter.size(), storedBefore.size()) << c.what;
    EXPECT_EQ(storedAfter.at("block").scheduledEnd, ten) << c.what;
  }
}

TEST_F(TaskServiceTest, CompletingAndReopeningReachOnlyTheCompletionMirror) {
  integration("todoist");
  completionIntegration("github")->onCompletion = [](Task task) -> tovra::Task<Task> {
    task.externalSyncedAt = DateTime::now();
    co_return co_await AppRepository::instance().upsert(std::move(task));
  };
  integration("asana");
  const Task task = store("t", "scheduled", nine, ten);

  const Task completed = runUntilComplete(service().completeTask(task));
  const Task reopened = runUntilComplete(service().reopenTask(completed));

  EXPECT_EQ(*journal, (SyncJournal{"github.pushCompletionChange t", "github.pushCompletionChange t"}));
  EXPECT_EQ(completed.status, "completed");
  EXPECT_EQ(completed.completedAt, DateTime::now());
  EXPECT_TRUE(completed.externalSyncedAt.has_value());  // the mirror's result is the operation's
  EXPECT_EQ(reopened.status, "scheduled");
  EXPECT_FALSE(reopened.completedAt.has_value());
  EXPECT_EQ(reopened.scheduledStart, nine);
}

TEST_F(TaskServiceTest, ReopeningACompletedTaskWithoutAWindowGivesBacklog) {
  const Task done = store(Task{.id = "t", .title = "t", .status = "completed", .completedAt = nine});
  const Task reopened = runUntilComplete(service().reopenTask(done));
  EXPECT_EQ(reopened.status, "backlog");
  EXPECT_FALSE(reopened.completedAt.has_value());
  EXPECT_EQ(stored()["t"].status, "backlog");
}

TEST_F(TaskServiceTest, DeleteTellsEveryIntegrationFirstAndAThrowingPushLeavesTheTask) {
  integration("todoist")->onDeleted = [this](Task) -> tovra::Task<void> {
    journal->push_back(stored().contains("t") ? "still stored" : "already gone");
    co_return;
  };
  auto trello = integration("trello");
  const Task task = store("t", "scheduled", nine, ten);

  runUntilComplete(service().deleteTask(task));
  EXPECT_EQ(*journal, (SyncJournal{"todoist.pushDeletedTask t", "still stored", "trello.pushDeletedTask t"}));
  EXPECT_FALSE(stored().contains("t"));

  const Task kept = store("k", "scheduled", nine, ten);
  trello->onDeleted = [](Task) -> tovra::Task<void> {
    throw std::runtime_error("unreadable reply");
    co_return;
  };
  EXPECT_THROW(runUntilComplete(service().deleteTask(kept)), std::runtime_error);
  EXPECT_TRUE(stored().contains("k"));
}

TEST_F(TaskServiceTest, WithoutIntegrationsEveryPushChainGivesTheSavedTask) {
  const Task task = store("t", "backlog");
  const Task scheduled = runUntilComplete(service().scheduleTask(task, nine, ten));
  EXPECT_EQ(scheduled.caskId, stored()["t"].caskId);
  EXPECT_EQ(scheduled.scheduledEnd, ten);
}

TEST_F(TaskServiceTest, CreateIsAnUnpushedBacklogTaskOfTheSignedInUser) {
  integration("todoist");
  signedIn = "ann";
  const Task created = runUntilComplete(service().createTask("  Write  ", "notes", 45));
  EXPECT_EQ(created.title, "  Write  ");
  EXPECT_EQ(created.userId, "ann");
  EXPECT_EQ(created.status, "backlog");
  EXPECT_EQ(created.estimatedDurationMinutes, 45);
  EXPECT_EQ(created.createdAt, DateTime::now());
  EXPECT_EQ(created.updatedAt, DateTime::now());
  EXPECT_TRUE(Uuid::isValid(*created.id));
  EXPECT_TRUE(journal->empty());
}

TEST_F(TaskServiceTest, UnschedulingKeepsCompletedAtAndClearsTheWindow) {
  integration("todoist");
  const Task done = store(Task{.id = "t", .title = "t", .status = "completed", .scheduledStart = nine,
                               .scheduledEnd = ten, .completedAt = nine});
  const Task backlog = runUntilComplete(service().unscheduleTask(done));
  EXPECT_EQ(*journal, (SyncJournal{"todoist.pushUnscheduledTask t"}));
  EXPECT_EQ(backlog.status, "backlog");
  EXPECT_FALSE(backlog.scheduledStart || backlog.scheduledEnd);
  EXPECT_EQ(backlog.completedAt, nine);
}

TEST_F(TaskServiceTest, SetPlannedDurationActsByStatusAndWindow) {
  integration("todoist");
  const DateTime earlier = DateTime::local(2026, 3, 1);
  store(Task{.id = "scheduled", .title = "s", .status = "scheduled", .scheduledStart = nine, .scheduledEnd = ten,
             .estimatedDurationMinutes = 60, .updatedAt = earlier});
  store(Task{.id = "backlog", .title = "b", .status = "backlog", .updatedAt = earlier});
  store(Task{.id = "completed", .title = "c", .status = "completed", .scheduledStart = nine, .scheduledEnd = ten,
             .updatedAt = earlier});
  store(Task{.id = "disagreeing", .title = "d", .status = "scheduled", .scheduledStart = nine, .updatedAt = earlier});
  const auto before = stored();
  struct Case {
    const char* id;
    std::optional<DateTime> end;
    std::optional<std::int64_t> estimate;
    std::optional<DateTime> updatedAt;
  };
  const Case cases[] = {
      {"scheduled", nine + std::chrono::minutes(25), 60, earlier},     // end moved, estimate kept, pushed
      {"backlog", std::nullopt, 25, DateTime::now()},                  // estimate stored, not pushed
      {"completed", ten, std::nullopt, earlier},                       // nothing written
      {"disagreeing", std::nullopt, std::nullopt, earlier},            // status and window disagree
  };
  for (const Case& c : cases) {
    const Task result = runUntilComplete(service().setPlannedDuration(before.at(c.id), 25));
    const Task saved = stored()[c.id];
    EXPECT_EQ(result.scheduledEnd, c.end) << c.id;
    EXPECT_EQ(saved.scheduledEnd, c.end) << c.id;
    EXPECT_EQ(saved.estimatedDurationMinutes, c.estimate) << c.id;
    EXPECT_EQ(saved.updatedAt, c.updatedAt) << c.id;
  }
  EXPECT_EQ(*journal, (SyncJournal{"todoist.pushScheduledTask scheduled"}));
}

TEST_F(TaskServiceTest, ASecondImportOfACardGivesNoneAndWritesNothing) {
  const models::ExternalTaskCard card{.id = "42", .provider = "github", .title = "Fix", .description = "Body"};
  const auto first = runUntilComplete(service().importExternalCard(card));
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->status, "backlog");
  EXPECT_EQ(first->notes, "Body");
  EXPECT_EQ(first->externalProvider, "github");
  EXPECT_EQ(first->externalEventId, "42");
  EXPECT_FALSE(first->externalSyncedAt.has_value());

  EXPECT_FALSE(runUntilComplete(service().importExternalCard(card)).has_value());
  EXPECT_EQ(stored().size(), 1u);
  EXPECT_EQ(runUntilComplete(service().getImportedExternalIds("github")), (std::set<std::string>{"42"}));
}

TEST_F(TaskServiceTest, ImportAndScheduleOfAnImportedCardCopiesTheExistingTaskAndTheCopyCountsOnce) {
  integration("todoist");
  const models::ExternalTaskCard card{.id = "42", .provider = "github", .title = "Fix"};
  const Task imported = *runUntilComplete(service().importExternalCard(card));

  const Task copy = runUntilComplete(service().importAndScheduleExternalCard(card, "copy", nine, ten));

  EXPECT_EQ(copy.sourceTaskId, imported.id);
  EXPECT_EQ(copy.status, "scheduled");
  EXPECT_FALSE(copy.externalProvider.has_value());  // unlinked, so a service may create it
  EXPECT_EQ(stored()[*imported.id].status, "backlog");
  EXPECT_EQ(*journal, (SyncJournal{"todoist.pushScheduledTask copy"}));
  EXPECT_EQ(runUntilComplete(service().scheduledCopyCounts()), (std::map<std::string, int>{{*imported.id, 1}}));
}

TEST_F(TaskServiceTest, RangeBoundsAreStrictAndAnyStatusWithAWindowCounts) {
  store("ends-at-from", "scheduled", DateTime::local(2026, 3, 5, 8, 0), nine);
  store("starts-at-to", "scheduled", ten, DateTime::local(2026, 3, 5, 11, 0));
  store("inside-done", "completed", nine + std::chrono::minutes(15), nine + std::chrono::minutes(30));
  store("across", "scheduled", DateTime::local(2026, 3, 5, 8, 0), DateTime::local(2026, 3, 5, 11, 0));
  store("start-only", "scheduled", nine + std::chrono::minutes(15));
  EXPECT_EQ(ids(runUntilComplete(service().getTasksInRange(nine, ten))), (std::vector<std::string>{"inside-done", "across"}));
}

TEST_F(TaskServiceTest, CompletedListIsNewestFirstWithUndatedLast) {
  store(Task{.id = "undated", .title = "u", .status = "completed"});
  store(Task{.id = "older", .title = "o", .status = "completed", .completedAt = nine});
  store(Task{.id = "newer", .title = "n", .status = "completed", .completedAt = ten});
  store("open", "backlog");
  EXPECT_EQ(ids(runUntilComplete(service().getCompleted())), (std::vector<std::string>{"newer", "older", "undated"}));
  EXPECT_EQ(ids(runUntilComplete(service().getBacklog())), (std::vector<std::string>{"open"}));
}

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
  std::map<std::string, std::string> statuses;
  for (const auto& [id, task] : stored()) statuses[id] = task.status;
  EXPECT_EQ(statuses, (std::map<std::string, std::string>{
                          {"stale", "backlog"}, {"at-midnight", "scheduled"}, {"today", "scheduled"}, {"done", "completed"}}));
}

TEST_F(TaskServiceTest, AnotherUsersTasksAreNeitherSeenNorReverted) {
  const DateTime yesterday = DateTime::local(2026, 3, 4, 9, 0);
  auto task = [&](const char* id, std::optional<std::string> user) {
    store(Task{.id = id, .userId = user, .title = id, .status = "scheduled", .scheduledStart = yesterday,
               .scheduledEnd = yesterday + std::chrono::hours(1), .sourceTaskId = "source",
               .externalProvider = "github", .externalEventId = id});
  };
  task("mine", "ann");
  task("no-account", std::nullopt);
  task("theirs", "bob");
  signedIn = "ann";

  EXPECT_EQ(ids(runUntilComplete(service().getTasksInRange(yesterday, ten))), (std::vector<std::string>{"mine", "no-account"}));
  EXPECT_FALSE(runUntilComplete(service().getTaskById("theirs")).has_value());
  EXPECT_EQ(runUntilComplete(service().getImportedExternalIds("github")), (std::set<std::string>{"mine", "no-account"}));
  EXPECT_EQ(runUntilComplete(service().scheduledCopyCounts()), (std::map<std::string, int>{{"source", 2}}));
  EXPECT_EQ(ids(runUntilComplete(service().revertStaleScheduledTasks())), (std::vector<std::string>{"mine", "no-account"}));
  EXPECT_EQ(stored()["theirs"].status, "scheduled");

  signedIn.reset();  // signed out: only what was made without an account
  EXPECT_EQ(ids(runUntilComplete(service().getBacklog())), (std::vector<std::string>{"no-account"}));
}

TEST_F(TaskServiceTest, ADayReadOnceIsFilteredForWhoeverIsSignedInAtTheNextRead) {
  store(Task{.id = "ann's", .userId = "ann", .title = "a", .status = "scheduled", .scheduledStart = nine, .scheduledEnd = ten});
  store(Task{.id = "bob's", .userId = "bob", .title = "b", .status = "scheduled", .scheduledStart = nine, .scheduledEnd = ten});
  TaskService kept = service();
  const DateTime midnight = DateTime::local(2026, 3, 5);
  const DateTime next = DateTime::local(2026, 3, 6);
  signedIn = "ann";
  EXPECT_EQ(ids(runUntilComplete(kept.getTasksInRange(midnight, next))), std::vector<std::string>{"ann's"});
  signedIn = "bob";
  EXPECT_EQ(ids(runUntilComplete(kept.getTasksInRange(midnight, next))), std::vector<std::string>{"bob's"});
  signedIn.reset();
  EXPECT_TRUE(runUntilComplete(kept.getTasksInRange(midnight, next)).empty());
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
