// Jira two-way sync against a stand-in Jira site: issues created and updated with the end's local date
// and notes as one text node, searches paged to the end, and no request at all to a site that is not safe.
#include "app/services/integrations/jira_sync_service.h"

#include <gtest/gtest.h>

#include "app/services/integrations/created_remote_items.h"
#include "tests/services/integrations/task_tracker_sync_fixture.h"

namespace tovra {
namespace {

using models::Task;
using testing::ExpectedRequest;
using testing::expectRequest;

constexpr const char* kAuthorization = "Basic YW5uQGV4YW1wbGUuY29tOmp0LTE=";  // ann@example.com:jt-1
constexpr const char* kJson = "application/json";
constexpr const char* kSearch = "/rest/api/3/search";
// assignee = currentUser() OR (project = "OPS" AND reporter = currentUser())
constexpr const char* kJql =
    "assignee%20%3D%20currentUser%28%29%20OR%20%28project%20%3D%20%22OPS%22%20AND%20reporter%20%3D%20currentUser%28%29%29";

std::string searchQuery(int startAt) {
  return std::string("jql=") + kJql + "&startAt=" + std::to_string(startAt) + "&fields=summary%2Cstatus%2Cupdated";
}

// `count` issues numbered from `first`, none of them linked.
std::string page(int first, int count, int total) {
  nlohmann::json issues = nlohmann::json::array();
  for (int i = first; i < first + count; ++i) issues.push_back({{"id", "x" + std::to_string(i)}, {"fields", nlohmann::json::object()}});
  return nlohmann::json{{"startAt", first}, {"total", total}, {"issues", issues}}.dump();
}

class JiraSyncTest : public testing::TaskTrackerSyncTestOf<JiraSyncService> {
 protected:
  JiraSyncTest() {
    setNow(now);
    secrets->values()["jira_token"] = "jt-1";
    preferences->setString(JiraSyncService::kSiteKey, server.baseUrl());
    preferences->setString(JiraSyncService::kEmailKey, "ann@example.com");
    preferences->setString(JiraSyncService::kProjectKey, "OPS");
  }

  Task linked(const char* id, const char* issueId, std::optional<DateTime> syncedAt, const char* status = "scheduled") {
    return store(Task{.id = id, .userId = "ann", .title = id, .status = status, .scheduledStart = eleven,
                      .scheduledEnd = halfPastMidnight, .externalProvider = "jira", .externalEventId = issueId,
                      .externalSyncedAt = syncedAt});
  }
  void answerSearch(int status, const std::string& body) {
    server.enqueue("GET", kSearch, LoopbackResponse::json(status, body));
  }

  testing::ScopedTimeZone zone{"Europe/Berlin"};
  const DateTime now = DateTime::local(2025, 3, 6, 9, 0);
  const DateTime eleven = DateTime::local(2025, 3, 7, 23, 0);
  const DateTime halfPastMidnight = DateTime::local(2025, 3, 8, 0, 30);
  const DateTime synced = DateTime::local(2025, 3, 5, 8, 0);
};

TEST_F(JiraSyncTest, ACreateCarriesTheEndsLocalDateAndTheNotesAsOneTextNodeAndAnUpdateEncodesTheId) {
  server.enqueue("POST", "/rest/api/3/issue", LoopbackResponse::json(201, R"({"id":"10/1?x","key":"OPS-1"})"));
  server.enqueue("PUT", "/rest/api/3/issue/10/1?x", LoopbackResponse::json(204, ""));
  const Task fresh = store(Task{.id = "t", .userId = "ann", .title = "Write", .notes = "first\nsecond",
                                .status = "scheduled", .scheduledStart = eleven, .scheduledEnd = halfPastMidnight});

  Task created = runUntilComplete(service().pushScheduledTask(fresh));
  created.notes.reset();
  const Task updated = runUntilComplete(service().pushScheduledTask(created));

  ASSERT_EQ(server.requests().size(), 2u);
  expectRequest(server.requests()[0],
                ExpectedRequest{"POST", "/rest/api/3/issue", "", kAuthorization, kJson, kJson,
                                R"({"fields":{"project":{"key":"OPS"},"summary":"Write","description":)"
                                R"({"type":"doc","version":1,"content":[{"type":"paragraph","content":)"
                                R"([{"type":"text","text":"first\nsecond"}]}]},"duedate":"2025-03-08",)"
                                R"("issuetype":{"name":"Task"}}})"});
  expectRequest(server.requests()[1], ExpectedRequest{"PUT", "/rest/api/3/issue/10/1?x", "", kAuthorization, kJson,
                                                      kJson, R"({"fields":{"summary":"Write","duedate":"2025-03-08"}})"});
  EXPECT_EQ(created.externalEventId, "10/1?x");
  EXPECT_TRUE(CreatedRemoteItems(preferences.get(), "jira").contains("10/1?x"));
  EXPECT_EQ(updated.externalSyncedAt, now);
}

TEST_F(JiraSyncTest, UnschedulingClearsTheDueDateAndDeletingReachesOnlyCreatedIssues) {
  server.enqueue("PUT", "/rest/api/3/issue/7", LoopbackResponse::json(204, ""));
  server.enqueue("DELETE", "/rest/api/3/issue/7", LoopbackResponse::json(204, ""));
  const Task unscheduled = runUntilComplete(service().pushUnscheduledTask(linked("t", "7", synced, "backlog"), std::nullopt));
  runUntilComplete(service().pushDeletedTask(linked("imported", "8", synced)));
  CreatedRemoteItems(preferences.get(), "jira").add("7");
  runUntilComplete(service().pushDeletedTask(unscheduled));

  ASSERT_EQ(server.requests().size(), 2u);
  expectRequest(server.requests()[0], ExpectedRequest{"PUT", "/rest/api/3/issue/7", "", kAuthorization, kJson, kJson,
                                                      R"({"fields":{"duedate":null}})"});
  expectRequest(server.requests()[1],
                ExpectedRequest{"DELETE", "/rest/api/3/issue/7", "", kAuthorization, std::nullopt, kJson, ""});
  EXPECT_EQ(unscheduled.externalSyncedAt, now);
}

TEST_F(JiraSyncTest, TheSearchIsPagedUntilTheTotalOrAnEmptyPage) {
  answerSearch(200, page(0, 50, 120));
  answerSearch(200, page(50, 50, 120));
  answerSearch(200, page(100, 20, 120));
  answerSearch(200, page(0, 50, 120));
  answerSearch(200, page(50, 0, 120));

  EXPECT_EQ(pull(), PullOutcome::pulled());
  EXPECT_EQ(pull(), PullOutcome::pulled());

  ASSERT_EQ(server.requests().size(), 5u);
  expectRequest(server.requests()[0],
                ExpectedRequest{"GET", kSearch, searchQuery(0), kAuthorization, std::nullopt, kJson, ""});
  EXPECT_EQ(server.requests()[1].rawQuery, searchQuery(50));
  EXPECT_EQ(server.requests()[2].rawQuery, searchQuery(100));
  EXPECT_EQ(server.requests()[3].rawQuery, searchQuery(0));
  EXPECT_EQ(server.requests()[4].rawQuery, searchQuery(50));
}

TEST_F(JiraSyncTest, APullCompletesDoneIssuesAndRenamesNewerOnesButNeverReadsADueDate) {
  linked("done", "1", synced);
  linked("renamed", "2", synced);
  linked("stale", "3", synced);
  linked("created-here", "4", synced);
  linked("gone", "5", synced);
  answerSearch(200, R"({"startAt":0,"total":4,"issues":[
      {"id":"1","fields":{"summary":"Done","status":{"statusCategory":{"key":"done"}},"updated":"2025-01-01T00:00:00.000+0000"}},
      {"id":"2","fields":{"summary":"Renamed","duedate":"2025-04-01","status":{"statusCategory":{"key":"indeterminate"}},
                          "updated":"2025-03-05T10:00:00.000+0100"}},
      {"id":"3","fields":{"summary":"Stale","updated":"2025-03-05T07:00:00.000+0100"}},
      {"id":4,"fields":{"summary":"Created here","updated":"2025-03-05T09:00:00.000+0100"}}]})");

  EXPECT_EQ(pull(), PullOutcome::pulled());

  auto tasks = stored();
  EXPECT_EQ(tasks["done"].status, "completed");
  EXPECT_EQ(tasks["done"].completedAt, now);
  EXPECT_EQ(tasks["done"].scheduledStart, eleven);
  EXPECT_EQ(tasks["renamed"].title, "Renamed");
  EXPECT_EQ(tasks["renamed"].scheduledStart, eleven);
  EXPECT_EQ(tasks["renamed"].scheduledEnd, halfPastMidnight);
  EXPECT_EQ(tasks["renamed"].externalSyncedAt, now);
  EXPECT_EQ(tasks["stale"].title, "stale");
  EXPECT_EQ(tasks["created-here"].externalProvider, "jira");
  EXPECT_EQ(tasks["created-here"].title, "Created here");
  EXPECT_EQ(tasks["gone"].status, "backlog");
  EXPECT_FALSE(tasks["gone"].externalProvider.has_value());
}

TEST_F(JiraSyncTest, AnUnsafeSiteOrProjectKeySendsNothing) {
  struct Case {
    const char* name;
    const char* site;
    const char* projectKey;
    const char* skipped;
  };
  const Case cases[] = {
      {"http to another host", "http://jira.example", "OPS", "no credential"},
      {"not a URL", "jira.example", "OPS", "no credential"},
      {"key that would end the quoted text", nullptr, R"(OPS" OR project = "X)", "no target"},
      {"lower-case key", nullptr, "ops", "no target"},
  };
  const Task fresh = store(Task{.id = "t", .userId = "ann", .title = "Write", .status = "scheduled",
                                .scheduledStart = eleven, .scheduledEnd = halfPastMidnight});
  const Task linkedTask = linked("l", "9", synced);
  for (const Case& c : cases) {
    if (c.site) preferences->setString(JiraSyncService::kSiteKey, c.site);
    preferences->setString(JiraSyncService::kProjectKey, c.projectKey);
    EXPECT_FALSE(runUntilComplete(service().pushScheduledTask(fresh)).externalProvider.has_value()) << c.name;
    EXPECT_EQ(pull(), PullOutcome::skipped(c.skipped)) << c.name;
    if (c.site) EXPECT_EQ(runUntilComplete(service().pushScheduledTask(linkedTask)).externalSyncedAt, synced) << c.name;
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(JiraSyncTest, FailuresLeaveTasksAndCredentialsAloneAndAnUnreadableReplyReachesTheCaller) {
  const Task startOnly =
      store(Task{.id = "s", .userId = "ann", .title = "s", .status = "scheduled", .scheduledStart = eleven});
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(startOnly)).externalProvider, std::nullopt);
  EXPECT_TRUE(server.requests().empty());

  const Task task = linked("t", "1", synced);
  server.enqueue("PUT", "/rest/api/3/issue/1", LoopbackResponse::json(401, "{}"));
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(task)).externalSyncedAt, synced);
  EXPECT_EQ(secrets->values()["jira_token"], "jt-1");

  answerSearch(200, R"({"total":"many","issues":[]})");
  EXPECT_THROW(pull(), nlohmann::json::exception);

  preferences->setString(JiraSyncService::kSiteKey, testing::closedPortUrl());
  EXPECT_EQ(runUntilComplete(service().pushScheduledTask(task)).externalSyncedAt, synced);
  EXPECT_EQ(pull(), PullOutcome::failed("no response"));
  EXPECT_EQ(stored()["t"].externalSyncedAt, synced);
}

}  // namespace
}  // namespace tovra
