// The sync skeleton, through a fake service on a stand-in server and a scratch repository: what is
// pushed, created, re-linked, deleted and pulled, and what is left alone.
#include "app/services/integrations/task_sync_service_base.h"

#include <gtest/gtest.h>

#include <map>

#include "app/core/async/when_all.h"
#include "app/services/integrations/created_remote_items.h"
#include "app/services/integrations/sync_times.h"
#include "tests/store/app_repository_fixture.h"
#include "tests/support/fake_sync_service.h"
#include "tests/support/stand_in_server.h"

namespace tovra {
namespace {

using models::Task;
using testing::FakeSyncService;

class TaskSyncServiceBaseTest : public testing::RepositoryTest {
 protected:
  TaskSyncServiceBaseTest() {
    DataPreferences::setCurrent(DataStoragePreference::offlineOnly);  // nothing to upload
    configure();
    clock.setNowMicros(now.microsecondsSinceEpoch());
    preferences->setString(FakeSyncService::kTargetKey, "p1");
  }

  FakeSyncService& service() {
    if (!_service)
      _service = std::make_shared<FakeSyncService>(
          FakeSyncService::Dependencies{AppRepository::sharedInstance(), preferences.get(), [this] { return signedIn; }},
          server.baseUrl());
    return *_service;
  }
  Task store(Task task) { return runUntilComplete(repository().upsert(std::move(task))); }
  std::map<std::string, Task> stored() {
    std::map<std::string, Task> out;
    for (Task& t : runUntilComplete(repository().get<Task>(ReadPolicy::localOnly))) out[*t.id] = std::move(t);
    return out;
  }
  void answerItems(const std::string& json) {
    server.enqueue("GET", "/projects/p1/items", LoopbackResponse::json(200, json));
  }
  PullOutcome pull() { return runUntilComplete(service().pullRemoteChanges()); }
  bool recordedAsCreated(const std::string& itemId) {
    return CreatedRemoteItems(preferences.get(), FakeSyncService::kProviderId).contains(itemId);
  }

  // A task linked to the fake service's item `item`.
  Task linked(const char* id, const char* item, std::optional<DateTime> syncedAt, const char* status = "scheduled") {
    return store(Task{.id = id, .userId = "ann", .title = id, .status = status, .scheduledStart = nine,
                      .scheduledEnd = ten, .sourceTaskId = "source",
                      .externalProvider = FakeSyncService::kProviderId, .externalEventId = item,
                      .externalSyncedAt = syncedAt, .updatedAt = earlier});
  }

  const DateTime now = DateTime::local(2026, 3, 5, 12, 0);
  const DateTime earlier = DateTime::local(2026, 3, 1, 8, 0);
  const DateTime nine = DateTime::local(2026, 3, 5, 9, 0);
  const DateTime ten = DateTime::local(2026, 3, 5, 10, 0);
  std::optional<std::string> signedIn = "ann";
  testing::StandInServer server;
  std::shared_ptr<FakeSyncService> _service;
};

TEST_F(TaskSyncServiceBaseTest, TasksThatMustNotBeCreatedComeBackUnchangedWithoutARequest) {
  struct Case {
    const char* name;
    Task task;
    bool clearTarget;
  };
  const Case cases[] = {
      {"start only", Task{.id = "a", .title = "a", .status = "scheduled", .scheduledStart = nine}, false},
      {"end only", Task{.id = "b", .title = "b", .status = "scheduled", .scheduledEnd = ten}, false},
      {"linked elsewhere", Task{.id = "c", .title = "c", .status = "scheduled", .scheduledStart = nine, .scheduledEnd = ten,
                                .externalProvider = "todoist", .externalEventId = "9"}, false},
      {"provider without item", Task{.id = "d", .title = "d", .status = "scheduled", .scheduledStart = nine,
                                     .scheduledEnd = ten, .externalProvider = FakeSyncService::kProviderId}, false},
      {"target unset", Task{.id = "e", .title = "e", .status = "scheduled", .scheduledStart = nine, .scheduledEnd = ten}, true},
  };
  for (const Case& c : cases) {
    if (c.clearTarget) preferences->remove(FakeSyncService::kTargetKey);
    const Task given = store(c.task);
    const Task result = runUntilComplete(service().pushScheduledTask(given));
    EXPECT_EQ(result.externalProvider, given.externalProvider) << c.name;
    EXPECT_EQ(result.externalSyncedAt, given.externalSyncedAt) << c.name;
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(TaskSyncServiceBaseTest, ACreateRelinksAndAnUpdateKeepsTheItemUpdatedAtProjectAndSource) {
  server.enqueue("POST", "/projects/p1/items", LoopbackResponse::json(201, R"({"id":"i1"})"));
  server.on("PATCH", "/items/i1", [](const LoopbackRequest&) { return LoopbackResponse::json(200, "{}"); });
  auto project = std::make_shared<const models::Project>(runUntilComplete(
      repository().upsert(models::Project{.id = "project", .displayName = "P", .colorHex = "#112233"})));
  const Task given = store(Task{.id = "t", .title = "Write", .status = "scheduled", .scheduledStart = nine,
                                .scheduledEnd = ten, .project = project, .sourceTaskId = "source", .updatedAt = earlier});

  const Task created = runUntilComplete(service().pushScheduledTask(given));
  clock.setNowMicros((now + std::chrono::minutes(5)).microsecondsSinceEpoch());
  const Task updated = runUntilComplete(service().pushScheduledTask(created));

  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer secret");
  EXPECT_EQ(nlohmann::json::parse(server.requests()[0].body)["due"], sync_times::utcIsoText(ten));
  EXPECT_EQ(created.externalProvider, "fake");
  EXPECT_EQ(created.externalEventId, "i1");
  EXPECT_EQ(created.externalSyncedAt, now);
  EXPECT_TRUE(recordedAsCreated("i1"));
  EXPECT_EQ(updated.externalEventId, "i1");
  EXPECT_EQ(updated.externalSyncedAt, now + std::chrono::minutes(5));
  const Task saved = stored()["t"];
  EXPECT_EQ(saved.updatedAt, earlier);
  ASSERT_TRUE(saved.project);
  EXPECT_EQ(saved.project->id, "project");
  EXPECT_EQ(saved.sourceTaskId, "source");
  EXPECT_EQ(saved.externalSyncedAt, now + std::chrono::minutes(5));
}

TEST_F(TaskSyncServiceBaseTest, AFailedRequestGivesTheTaskBackExactlyAndStoresNothing) {
  server.enqueue("PATCH", "/items/i1", LoopbackResponse::json(500, "{}"));
  server.enqueue("POST", "/projects/p1/items", LoopbackResponse::json(401, "{}"));
  const Task linkedTask = linked("l", "i1", earlier);
  const Task unlinked = store(Task{.id = "u", .title = "u", .status = "scheduled", .scheduledStart = nine, .scheduledEnd = ten});

  const Task afterUpdate = runUntilComplete(service().pushScheduledTask(linkedTask));
  const Task afterCreate = runUntilComplete(service().pushScheduledTask(unlinked));

  EXPECT_EQ(afterUpdate.externalSyncedAt, earlier);
  EXPECT_FALSE(afterCreate.externalProvider.has_value());
  EXPECT_EQ(stored()["l"].externalSyncedAt, earlier);
  EXPECT_FALSE(stored()["u"].externalProvider.has_value());
}

TEST_F(TaskSyncServiceBaseTest, AnUnreadableCreateReplyReachesTheCaller) {
  server.enqueue("POST", "/projects/p1/items", LoopbackResponse::json(200, "not json"));
  const Task given = store(Task{.id = "t", .title = "t", .status = "scheduled", .scheduledStart = nine, .scheduledEnd = ten});
  EXPECT_THROW(runUntilComplete(service().pushScheduledTask(given)), nlohmann::json::exception);
}

TEST_F(TaskSyncServiceBaseTest, UnscheduleClearsTheDateOrDeletesTheEventAndUnlinks) {
  server.on("PATCH", "/items/i1", [](const LoopbackRequest&) { return LoopbackResponse::json(200, "{}"); });
  server.on("DELETE", "/items/i2", [](const LoopbackRequest&) { return LoopbackResponse::json(204, ""); });
  Task cleared = linked("tracker", "i1", earlier, "backlog");
  Task calendar = linked("calendar", "i2", earlier, "backlog");
  calendar.externalAccountId = "account";

  cleared = runUntilComplete(service().pushUnscheduledTask(cleared, std::nullopt));
  service().unschedule = FakeSyncService::Unschedule::deleteItem;
  calendar = runUntilComplete(service().pushUnscheduledTask(calendar, std::nullopt));

  EXPECT_EQ(server.requestsTo("PATCH", "/items/i1").at(0).body, R"({"due":null})");
  EXPECT_EQ(cleared.externalEventId, "i1");
  EXPECT_EQ(cleared.externalSyncedAt, now);
  EXPECT_EQ(server.requestsTo("DELETE", "/items/i2").size(), 1u);
  EXPECT_FALSE(calendar.externalProvider || calendar.externalEventId || calendar.externalSyncedAt);
  EXPECT_EQ(calendar.externalAccountId, "account");
  EXPECT_FALSE(stored()["calendar"].externalProvider.has_value());
}

TEST_F(TaskSyncServiceBaseTest, DeletingSendsARequestOnlyForAnItemThisAppCreated) {
  server.enqueue("POST", "/projects/p1/items", LoopbackResponse::json(201, R"({"id":"made"})"));
  server.on("DELETE", "/items/made", [](const LoopbackRequest&) { return LoopbackResponse::json(204, ""); });
  const Task imported = linked("imported", "users-own", std::nullopt);
  const Task created = runUntilComplete(service().pushScheduledTask(
      store(Task{.id = "new", .title = "new", .status = "scheduled", .scheduledStart = nine, .scheduledEnd = ten})));

  runUntilComplete(service().pushDeletedTask(imported));
  runUntilComplete(service().pushDeletedTask(created));

  EXPECT_TRUE(server.requestsTo("DELETE", "/items/users-own").empty());
  EXPECT_EQ(server.requestsTo("DELETE", "/items/made").size(), 1u);
  EXPECT_FALSE(recordedAsCreated("made"));
}

TEST_F(TaskSyncServiceBaseTest, APulledItemAppliesOnlyWhenModifiedAfterTheLastSync) {
  const DateTime synced = DateTime::local(2026, 3, 4, 9, 0);
  linked("imported", "i0", std::nullopt);  // never synced: the first pull applies whatever the time
  linked("equal", "i1", synced);
  linked("later", "i2", synced);
  linked("unparsable", "i3", synced);
  answerItems(nlohmann::json::array({
      {{"id", "i0"}, {"title", "Imported"}, {"modified_at", "2020-01-01T00:00:00Z"}},
      {{"id", "i1"}, {"title", "Equal"}, {"modified_at", sync_times::utcIsoText(synced)}},
      {{"id", "i2"}, {"title", "Later"}, {"modified_at", sync_times::utcIsoText(synced + std::chrono::milliseconds(1))},
       {"due", "2026-03-06T15:00:00+01:00"}},
      {{"id", "i3"}, {"modified_at", "yesterday"}},  // no title: the local one stays
  }).dump());

  EXPECT_EQ(pull(), PullOutcome::pulled());

  auto tasks = stored();
  EXPECT_EQ(tasks["imported"].title, "Imported");
  EXPECT_EQ(tasks["imported"].externalSyncedAt, now);
  EXPECT_EQ(tasks["equal"].title, "equal");
  EXPECT_EQ(tasks["equal"].externalSyncedAt, synced);
  EXPECT_EQ(tasks["later"].title, "Later");
  EXPECT_TRUE(tasks["later"].scheduledEnd->isAtSameMomentAs(DateTime::utc(2026, 3, 6, 14, 0)));
  EXPECT_TRUE(tasks["later"].scheduledStart->isAtSameMomentAs(DateTime::utc(2026, 3, 6, 13, 30)));
  EXPECT_EQ(tasks["later"].updatedAt, earlier);
  EXPECT_EQ(tasks["unparsable"].title, "unparsable");
  EXPECT_EQ(tasks["unparsable"].externalSyncedAt, now);
}

TEST_F(TaskSyncServiceBaseTest, ADoneItemCompletesOnceAndALocallyReopenedTaskAgain) {
  const DateTime completedBefore = DateTime::local(2026, 3, 4, 18, 0);
  Task done = linked("already-done", "i1", earlier, "completed");
  done.completedAt = completedBefore;
  store(done);
  linked("reopened", "i2", earlier, "scheduled");
  answerItems(R"([{"id":"i1","done":true},{"id":"i2","done":true}])");

  EXPECT_EQ(pull(), PullOutcome::pulled());

  auto tasks = stored();
  EXPECT_EQ(tasks["already-done"].completedAt, completedBefore);  // not written again
  EXPECT_EQ(tasks["already-done"].externalSyncedAt, earlier);
  EXPECT_EQ(tasks["reopened"].status, "completed");
  EXPECT_EQ(tasks["reopened"].completedAt, now);
  EXPECT_EQ(tasks["reopened"].scheduledStart, nine);
}

TEST_F(TaskSyncServiceBaseTest, AnEmptyFetchUnlinksEveryLinkedTaskBackToTheBacklog) {
  Task done = linked("a", "i1", earlier, "scheduled");
  done.completedAt = earlier;
  done.externalAccountId = "account";
  store(done);
  linked("b", "i2", earlier);
  answerItems("[]");

  EXPECT_EQ(pull(), PullOutcome::pulled());

  for (const auto& [id, task] : stored()) {
    EXPECT_EQ(task.status, "backlog") << id;
    EXPECT_FALSE(task.scheduledStart || task.scheduledEnd || task.externalProvider || task.externalEventId ||
                 task.externalSyncedAt) << id;
  }
  EXPECT_EQ(stored()["a"].completedAt, earlier);
  EXPECT_EQ(stored()["a"].externalAccountId, "account");
}

TEST_F(TaskSyncServiceBaseTest, AFailedFetchWritesNothingAndSaysWhy) {
  linked("a", "i1", earlier);
  server.enqueue("GET", "/projects/p1/items", LoopbackResponse::json(500, "[]"));
  EXPECT_EQ(pull(), PullOutcome::failed("status 500"));
  EXPECT_EQ(stored()["a"].externalProvider, "fake");

  answerItems("{not json");
  EXPECT_THROW(pull(), nlohmann::json::exception);
  EXPECT_EQ(stored()["a"].externalProvider, "fake");
}

TEST_F(TaskSyncServiceBaseTest, PullsSkipWithoutUserTargetOrCredential) {
  struct Case { const char* reason; std::function<void()> arrange; };
  const Case cases[] = {
      {"nobody signed in", [&] { signedIn.reset(); }},
      {"no target", [&] { signedIn = "ann"; preferences->remove(FakeSyncService::kTargetKey); }},
      {"no credential", [&] { preferences->setString(FakeSyncService::kTargetKey, "p1"); service().token.reset(); }},
  };
  for (const Case& c : cases) {
    c.arrange();
    EXPECT_EQ(pull(), PullOutcome::skipped(c.reason));
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(TaskSyncServiceBaseTest, AnotherUsersLinkedTasksAreUntouchedByPulls) {
  Task theirs = linked("theirs", "i1", earlier);
  theirs.userId = "bob";
  store(theirs);
  Task noAccount = linked("no-account", "i2", earlier);
  noAccount.userId.reset();
  store(noAccount);
  answerItems("[]");

  EXPECT_EQ(pull(), PullOutcome::pulled());

  EXPECT_EQ(stored()["theirs"].externalProvider, "fake");
  EXPECT_EQ(stored()["theirs"].status, "scheduled");
  EXPECT_FALSE(stored()["no-account"].externalProvider.has_value());
}

TEST_F(TaskSyncServiceBaseTest, OverlappingPullsNeverInterleaveAndLaterCallsShareTheWaitingPull) {
  linked("a", "i1", earlier);
  server.on("GET", "/projects/p1/items", [](const LoopbackRequest&) {
    return LoopbackResponse::json(200, R"([{"id":"i1","title":"Remote"}])");
  });
  std::vector<tovra::Task<PullOutcome>> pulls;
  for (int i = 0; i < 3; ++i) pulls.push_back(service().pullRemoteChanges());

  const auto outcomes = runUntilComplete(whenAll(std::move(pulls)));

  EXPECT_EQ(outcomes, std::vector<PullOutcome>(3, PullOutcome::pulled()));
  EXPECT_EQ(service().mostPullsAtOnce, 1);
  EXPECT_EQ(server.requestsTo("GET", "/projects/p1/items").size(), 2u);
}

}  // namespace
}  // namespace tovra
