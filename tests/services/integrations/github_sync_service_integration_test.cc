// GitHub two-way sync against a stand-in GitHub: the exact requests of a create, a rename and a close,
// the item ids that must never reach a request, and what a pull over every page writes back.
#include "app/services/integrations/github_sync_service.h"

#include <gtest/gtest.h>

#include "app/services/integrations/created_remote_items.h"
#include "app/services/integrations/task_import_exception.h"
#include "tests/services/integrations/task_tracker_sync_fixture.h"

namespace tovra {
namespace {

using models::Task;
using testing::ExpectedRequest;
using testing::expectRequest;

constexpr const char* kAccept = "application/vnd.github+json";
constexpr const char* kIssuesQuery = "filter=assigned&state=all&per_page=100";

class GithubSyncTest : public testing::TaskTrackerSyncTestOf<GithubSyncService> {
 protected:
  GithubSyncTest() {
    setNow(now);
    secrets->values()["github_token"] = "gho-1";
    preferences->setString(GithubSyncService::kRepoKey, "acme/web");
    preferences->setString(GithubSyncService::kUsernameKey, "octo");
  }

  Task linked(const char* id, const char* itemId, std::optional<DateTime> syncedAt, const char* status = "scheduled") {
    return store(Task{.id = id, .userId = "ann", .title = id, .status = status, .scheduledStart = ten,
                      .scheduledEnd = noon, .externalProvider = "github", .externalEventId = itemId,
                      .externalSyncedAt = syncedAt});
  }
  Task unlinked(std::optional<std::string> notes) {
    return store(Task{.id = "t", .userId = "ann", .title = "Write", .notes = std::move(notes), .status = "scheduled",
                      .scheduledStart = ten, .scheduledEnd = noon});
  }
  static std::string issue(const char* repo, int number, const char* title, const char* state,
                           const char* extra = "") {
    return std::string(R"({"number":)") + std::to_string(number) + R"(,"title":")" + title + R"(","state":")" +
           state + R"(","updated_at":"2025-06-01T00:00:00Z","repository":{"full_name":")" + repo + "\"}" + extra +
           "}";
  }

  testing::ScopedTimeZone zone{"America/New_York"};
  const DateTime now = DateTime::local(2025, 6, 1, 9, 0);
  const DateTime ten = DateTime::local(2025, 6, 2, 10, 0);
  const DateTime noon = DateTime::local(2025, 6, 2, 12, 0);
  const DateTime synced = DateTime::local(2025, 5, 30, 8, 0);
};

TEST(GithubIssueRefTest, OnlyAWellFormedRepositoryAndADecimalNumberMakeAReference) {
  EXPECT_EQ(GithubSyncService::parseEventId("acme/web#42"),
            (GithubIssueRef{.owner = "acme", .repository = "web", .number = 42}));
  for (const char* bad : {"acme/web#x", "acme/web", "a#b#1", "../x#1", "ac me/web#1", "acme/..#1", "acme/web#-1",
                          "acme/web/x#1", "acme/web#", "/web#1", "acme/#1", "acme/web#1 "})
    EXPECT_EQ(GithubSyncService::parseEventId(bad), std::nullopt) << bad;
}

TEST_F(GithubSyncTest, ACreateAssignsTheUserAndSendsTheNotesOnlyWhenSet) {
  server.enqueue("POST", "/repos/acme/web/issues", LoopbackResponse::json(201, R"({"number":7})"));
  server.enqueue("POST", "/repos/acme/web/issues", LoopbackResponse::json(201, R"({"number":8})"));
  const Task withoutNotes = runUntilComplete(service().pushScheduledTask(unlinked(std::nullopt)));
  preferences->remove(GithubSyncService::kUsernameKey);
  const Task withEmptyNotes = runUntilComplete(service().pushScheduledTask(unlinked("")));

  ASSERT_EQ(server.requests().size(), 2u);
  expectRequest(server.requests()[0],
                ExpectedRequest{"POST", "/repos/acme/web/issues", "", "Bearer gho-1", "application/json", kAccept,
                                R"({"title":"Write","assignees":["octo"]})"});
  expectRequest(server.requests()[1],
                ExpectedRequest{"POST", "/repos/acme/web/issues", "", "Bearer gho-1", "application/json", kAccept,
                                R"({"title":"Write","body":""})"});
  EXPECT_EQ(withoutNotes.externalEventId, "acme/web#7");
  EXPECT_EQ(withEmptyNotes.externalEventId, "acme/web#8");
  EXPECT_EQ(withEmptyNotes.externalSyncedAt, now);
  EXPECT_TRUE(CreatedRemoteItems(preferences.get(), "github").contains("acme/web#8"));
}

TEST_F(GithubSyncTest, EveryPushOfALinkedScheduledTaskRenamesAndUnschedulingSendsNothing) {
  server.on("PATCH", "/repos/acme/web/issues/42",
            [](const LoopbackRequest&) { return LoopbackResponse::json(200, "{}"); });
  Task task = linked("t", "acme/web#42", synced);
  task.scheduledStart = noon;  // only the time moved
  task.scheduledEnd = noon + std::chrono::hours(1);

  const Task renamed = runUntilComplete(service().pushScheduledTask(task));
  Task backlog = renamed;
  backlog.status = "backlog";
  backlog.scheduledStart.reset();
  backlog.scheduledEnd.reset();
  const Task unscheduled = runUntilComplete(service().pushUnscheduledTask(backlog, std::nullopt));
  const Task notPushed = runUntilComplete(service().pushScheduledTask(unscheduled));

  ASSERT_EQ(server.requests().size(), 1u);
  expectRequest(server.requests()[0], ExpectedRequest{"PATCH", "/repos/acme/web/issues/42", "", "Bearer gho-1",
                                                      "application/json", kAccept, R"({"title":"t"})"});
  EXPECT_EQ(renamed.externalSyncedAt, now);
  EXPECT_EQ(unscheduled.externalEventId, "acme/web#42");
  EXPECT_EQ(notPushed.externalEventId, "acme/web#42");
}

TEST_F(GithubSyncTest, AMalformedItemIdOrTargetSendsNothing) {
  for (const char* bad : {"acme/web#x", "a#b#1", "../x#1", "ac me/web#1"}) {
    const Task task = linked("t", bad, synced);
    CreatedRemoteItems(preferences.get(), "github").add(bad);
    EXPECT_EQ(runUntilComplete(service().pushScheduledTask(task)).externalSyncedAt, synced) << bad;
    runUntilComplete(service().pushDeletedTask(task));
  }
  for (const char* badTarget : {"..", "acme/..", "ac me/web", "acme", "acme/web/issues"}) {
    preferences->setString(GithubSyncService::kRepoKey, badTarget);
    EXPECT_EQ(runUntilComplete(service().pushScheduledTask(unlinked(std::nullopt))).externalProvider, std::nullopt)
        << badTarget;
    EXPECT_EQ(pull(), PullOutcome::skipped("no target")) << badTarget;
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(GithubSyncTest, DeletingClosesOnlyAnIssueThisAppCreatedAndNeedsNoTarget) {
  server.on("PATCH", "/repos/acme/web/issues/9",
            [](const LoopbackRequest&) { return LoopbackResponse::json(200, "{}"); });
  CreatedRemoteItems(preferences.get(), "github").add("acme/web#9");
  preferences->remove(GithubSyncService::kRepoKey);

  runUntilComplete(service().pushDeletedTask(linked("imported", "acme/web#3", synced)));
  runUntilComplete(service().pushDeletedTask(linked("created", "acme/web#9", synced)));

  ASSERT_EQ(server.requests().size(), 1u);
  expectRequest(server.requests()[0], ExpectedRequest{"PATCH", "/repos/acme/web/issues/9", "", "Bearer gho-1",
                                                      "application/json", kAccept, R"({"state":"closed"})"});
}

TEST_F(GithubSyncTest, APullReadsEveryPageCompletesClosedIssuesOnceAndLeavesPullRequestsAlone) {
  linked("renamed", "acme/web#1", synced);
  linked("closed", "acme/web#2", synced);
  linked("reopened", "other/lib#3", synced, "completed");
  linked("pr", "acme/web#4", synced);
  linked("page-two", "acme/web#5", synced);
  linked("gone", "acme/web#6", synced);
  const std::string next = baseUrl + "/issues?" + kIssuesQuery + "&page=2";
  server.enqueue("GET", "/issues",
                 LoopbackResponse{200,
                                  {{"Content-Type", "application/json"},
                                   {"Link", "<" + next + ">; rel=\"next\", <" + next + ">; rel=\"last\""}},
                                  "[" + issue("acme/web", 1, "Renamed", "open") + "," +
                                      issue("acme/web", 2, "Closed", "closed") + "," +
                                      issue("other/lib", 3, "Reopened", "open") + "," +
                                      issue("acme/web", 4, "A PR", "closed", R"(,"pull_request":{"url":"x"})") + "]"});
  server.enqueue("GET", "/issues",
                 LoopbackResponse::json(200, "[" + issue("acme/web", 5, "Second page", "open") + "]"));

  EXPECT_EQ(pull(), PullOutcome::pulled());

  ASSERT_EQ(server.requests().size(), 2u);
  expectRequest(server.requests()[0],
                ExpectedRequest{"GET", "/issues", kIssuesQuery, "Bearer gho-1", std::nullopt, kAccept, ""});
  EXPECT_EQ(server.requests()[1].rawQuery, std::string(kIssuesQuery) + "&page=2");
  auto tasks = stored();
  EXPECT_EQ(tasks["renamed"].title, "Renamed");
  EXPECT_EQ(tasks["renamed"].scheduledStart, ten);
  EXPECT_EQ(tasks["renamed"].externalSyncedAt, now);
  EXPECT_EQ(tasks["closed"].status, "completed");
  EXPECT_EQ(tasks["closed"].completedAt, now);
  EXPECT_EQ(tasks["reopened"].status, "completed");
  EXPECT_EQ(tasks["pr"].title, "pr");
  EXPECT_EQ(tasks["pr"].status, "scheduled");
  EXPECT_EQ(tasks["pr"].externalSyncedAt, synced);
  EXPECT_EQ(tasks["page-two"].title, "Second page");
  EXPECT_EQ(tasks["gone"].status, "backlog");
  EXPECT_EQ(tasks["gone"].externalProvider, std::nullopt);

  // Still closed at the next pull: the completion time stays the first one.
  setNow(now + std::chrono::hours(1));
  server.enqueue("GET", "/issues", LoopbackResponse::json(200, "[" + issue("acme/web", 2, "Closed", "closed") + "]"));
  EXPECT_EQ(pull(), PullOutcome::pulled());
  EXPECT_EQ(stored()["closed"].completedAt, now);
}

TEST_F(GithubSyncTest, ANextPageOnAnotherHostIsNeverRequestedAndNothingIsUnlinked) {
  linked("t", "acme/web#1", synced);
  server.enqueue("GET", "/issues",
                 LoopbackResponse{200,
                                  {{"Content-Type", "application/json"},
                                   {"Link", "<https://elsewhere.example/issues?page=2>; rel=\"next\""}},
                                  "[]"});

  EXPECT_EQ(pull(), PullOutcome::failed("next page on another host"));

  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(stored()["t"].externalProvider, "github");
}

TEST_F(GithubSyncTest, FailuresWriteNothingAndAnUnreadableReplyReachesTheCaller) {
  const Task task = linked("linked", "acme/web#1", synced);
  server.enqueue("PATCH", "/repos/acme/web/issues/1", LoopbackResponse::json(201, "{}"));
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(task)).externalSyncedAt, synced);
  server.enqueue("GET", "/issues", LoopbackResponse::json(500, "[]"));
  EXPECT_EQ(pull(), PullOutcome::failed("status 500"));
  server.enqueue("GET", "/issues", LoopbackResponse::json(200, R"({"message":"not a list"})"));
  EXPECT_THROW(pull(), std::runtime_error);
  server.enqueue("POST", "/repos/acme/web/issues", LoopbackResponse::json(201, R"({"number":"7"})"));
  EXPECT_THROW(runUntilComplete(service().pushScheduledTask(unlinked(std::nullopt))), nlohmann::json::exception);
  EXPECT_THROW(runUntilComplete(service().request("DELETE", "/x", "gho-1", std::nullopt)), std::invalid_argument);

  baseUrl = testing::closedPortUrl();
  _service.reset();
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(task)).externalSyncedAt, synced);
  EXPECT_EQ(pull(), PullOutcome::failed("no response"));
  EXPECT_EQ(stored()["linked"].externalSyncedAt, synced);
  EXPECT_EQ(stored()["linked"].status, "scheduled");
}

// What the target dialog shows when the repository listing cannot be had; a 401 disconnects nothing.
TEST_F(GithubSyncTest, ATargetListingThatCannotBeHadIsTheImportFailureOfItsKind) {
  struct Case {
    const char* what;
    bool token;
    bool reachable;
    std::optional<LoopbackResponse> answer;
    const char* want;
  };
  const Case cases[] = {
      {"no token", false, true, std::nullopt, "TaskImportException(unauthorized): GitHub is not connected"},
      {"no answer", true, false, std::nullopt, "TaskImportException(offline): GitHub is unreachable"},
      {"refused", true, true, LoopbackResponse::json(401, "{}"), "TaskImportException(api): GitHub API error 401"},
  };
  for (const Case& c : cases) {
    if (!c.token) secrets->values().erase(GithubSyncService::kTokenKey);
    if (c.answer) server.enqueue("GET", "/user/repos", *c.answer);
    GithubSyncService targets(dependencies(), secrets, c.reachable ? server.baseUrl() : testing::closedPortUrl());
    std::string got = "no failure";
    try {
      runUntilComplete(targets.fetchSyncTargets());
    } catch (const TaskImportException& e) {
      got = e.toString();
    }
    EXPECT_EQ(got, c.want) << c.what;
    secrets->values()[GithubSyncService::kTokenKey] = "gho-1";
  }
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(GithubSyncTest, ACompletionPushThatFailsLeavesTheLinkAsItWas) {
  server.enqueue("PATCH", "/repos/acme/web/issues/12", LoopbackResponse::json(422, "{}"));
  const Task task = linked("t", "acme/web#12", synced, "completed");
  const Task after = runUntilComplete(service().pushCompletionChange(task));
  EXPECT_EQ(after.externalSyncedAt, synced);
  EXPECT_EQ(stored().at("t").externalSyncedAt, synced);
  EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace tovra
