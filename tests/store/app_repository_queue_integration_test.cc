// The repository's upkeep of the upload queue: other users' jobs, clearing, flushing, and the start-up
// clean-ups of stuck rule uploads and application names.
#include "app/store/app_repository.h"

#include <gtest/gtest.h>

#include <set>

#include "app/core/http/loopback_server.h"
#include "app/models/record_adapter.h"
#include "app/services/auth/supabase_service.h"
#include "app/services/settings/user_preferences_service.h"
#include "tests/store/app_repository_fixture.h"

namespace tovra {
namespace {

using std::chrono::seconds;
using testing::LogCapture;
using testing::RepositoryTest;
using testing::sampleRecord;

class AppRepositoryQueueTest : public RepositoryTest {
 protected:
  std::vector<std::string> jobBodies() {
    std::vector<std::string> out;
    for (const auto& job : jobs()) out.push_back(job.body);
    return out;
  }
};

TEST_F(AppRepositoryQueueTest, JobsThatNameAnotherUserAreDropped) {
  configure();
  struct Case {
    const char* pathAndQuery;
    const char* body;
    bool dropped;
  };
  const Case cases[] = {
      {"/rest/v1/tasks?user_id=eq.bob", "{}", true},
      {"/rest/v1/tasks?select=*&user_id=eq.bob&limit=1", "{}", true},
      {"/rest/v1/tasks?user_id=eq.ann", "{}", false},
      {"/rest/v1/tasks?user_id=eq.ann", R"({"user_id":"bob"})", true},  // the URL does not protect the body
      {"/rest/v1/tasks", R"({"userId":"bob"})", true},
      {"/rest/v1/tasks", R"({"user_id":null,"userId":"bob"})", true},
      {"/rest/v1/tasks", R"({"user_id":"ann","userId":"bob"})", false},  // user_id comes first
      {"/rest/v1/tasks", R"({"user_id":"ann"})", false},
      {"/rest/v1/categorization_requests", R"({"id":"r","app_name":"Slack"})", false},
      {"/rest/v1/tasks?other_user_id=eq.bob", "{}", false},
      {"/rest/v1/tasks", R"([{"user_id":"bob"}])", false},
      {"/rest/v1/tasks", R"({"user_id": broken)", false},
  };
  for (const auto& c : cases) seedJob("POST", c.pathAndQuery, c.body);

  LogCapture log;
  runUntilComplete(repository().deleteOfflineQueueJobsForDifferentUser("ann"));

  std::multiset<std::string> left;
  for (const auto& job : jobs()) left.insert(job.url.substr(backend.baseUrl().size()) + " " + job.body);
  std::multiset<std::string> want;
  for (const auto& c : cases)
    if (!c.dropped) want.insert(std::string(c.pathAndQuery) + " " + c.body);
  EXPECT_EQ(left, want);
  EXPECT_TRUE(log.has("[AppRepository] Deleted 5 jobs from offline queue with different user_id."));
  EXPECT_TRUE(log.has("[AppRepository] Error parsing job body to check user_id"));
}

// The sign-in of another user dropped their queued uploads but kept the ones set aside in the same file.
TEST_F(AppRepositoryQueueTest, TheSetAsideUploadsOfAnotherUserAreDroppedAndTheSignedInUsersKept) {
  configure();
  struct Case {
    const char* owner;
    const char* body;
    bool dropped;
  };
  const Case cases[] = {
      {"ann", R"({"id":"a1"})", true},
      {"", R"({"id":"a2","user_id":"ann"})", true},  // queued by an older build: its body names the user
      {"bob", R"({"id":"b1"})", false},
      {"", R"({"id":"b2","user_id":"bob"})", false},
  };
  for (const auto& c : cases) seedSetAsideJob(c.owner, "/rest/v1/tasks?on_conflict=id", c.body);

  LogCapture log;
  runUntilComplete(repository().deleteOfflineQueueJobsForDifferentUser("bob"));

  std::vector<std::string> want;
  for (const auto& c : cases)
    if (!c.dropped) want.push_back(c.body);
  EXPECT_EQ(setAsideBodies(), want);
  EXPECT_TRUE(log.has("[AppRepository] Deleted 2 set-aside jobs with different user_id."));

  // A new sign-up empties the queue: what was set aside goes with it.
  runUntilComplete(repository().clearOfflineQueue());
  EXPECT_TRUE(setAsideBodies().empty());
}

// A block whose category had not landed yet (its insert backing off after a 5xx) was refused with 409 and
// set aside within a minute: it never reached the backend, though its record counted as uploaded.
TEST_F(AppRepositoryQueueTest, ARowRefusedUntilItsParentLandsReachesTheBackendWithEveryColumn) {
  configure();
  const std::string ann = signUp();
  backend.script({"POST", "/rest/v1/categories", 503, R"({"message":"busy"})", 6});
  backend.script({"POST", "/rest/v1/hourly_category_aggregates", 409,
                  R"({"code":"23503","message":"insert or update on table \"hourly_category_aggregates\" violates foreign key constraint"})",
                  7});  // refused for the first ten minutes
  const models::Category category = runUntilComplete(repository().upsert(sampleRecord<models::Category>(ann)));
  models::HourlyCategoryAggregate block = sampleRecord<models::HourlyCategoryAggregate>(ann);
  block.category = std::make_shared<const models::Category>(category);
  block = runUntilComplete(repository().upsert(block));
  for (int tick = 0; tick < 720 && !jobs().empty(); ++tick) {
    clock.advance(seconds(5));
    testing::settle();
  }

  EXPECT_TRUE(jobs().empty());
  EXPECT_TRUE(setAsideBodies().empty());
  EXPECT_EQ(backend.requestsTo("POST", "/rest/v1/hourly_category_aggregates").size(), 8u);
  auto landed = [&](const std::string& table, const nlohmann::ordered_json& sent) {
    SCOPED_TRACE(table);
    std::vector<nlohmann::json> rows;
    for (const auto& row : backend.tableRows(table))
      if (row.value("id", nlohmann::json()).dump() == sent.at("id").dump()) rows.push_back(row);
    ASSERT_EQ(rows.size(), 1u);
    for (const auto& [column, value] : sent.items()) {
      ASSERT_TRUE(rows[0].contains(column)) << column;
      EXPECT_EQ(rows[0][column].dump(), value.dump()) << column;
    }
  };
  landed("categories", models::RecordAdapter<models::Category>::toBackendRow(category));
  landed("hourly_category_aggregates", models::RecordAdapter<models::HourlyCategoryAggregate>::toBackendRow(block));
}

TEST_F(AppRepositoryQueueTest, ClearingTheQueueKeepsTheTimerAsItWas) {
  configure();
  seedJob("POST", "/rest/v1/tasks", R"({"id":"a"})");
  seedJob("DELETE", "/rest/v1/tasks?id=eq.b", "");
  LogCapture log;
  runUntilComplete(repository().clearOfflineQueue());
  EXPECT_TRUE(jobs().empty());
  EXPECT_TRUE(repository().uploadQueue().isRunning());
  EXPECT_TRUE(log.has("[AppRepository] Cleared all jobs from offline queue SQLite database."));

  repository().uploadQueue().stop();
  seedJob("POST", "/rest/v1/tasks", R"({"id":"c"})");
  runUntilComplete(repository().clearOfflineQueue());
  EXPECT_TRUE(jobs().empty());
  EXPECT_FALSE(repository().uploadQueue().isRunning());
}

TEST_F(AppRepositoryQueueTest, AFlushSendsEveryJobOldestFirst) {
  configure();
  signUp();
  seedJob("POST", "/rest/v1/tasks?on_conflict=id", R"({"id":"11111111-1111-4111-8111-111111111111","title":"first"})", 30);
  seedJob("POST", "/rest/v1/tasks?on_conflict=id", R"({"id":"22222222-2222-4222-8222-222222222222","title":"second"})", 20);
  seedJob("DELETE", "/rest/v1/tasks?id=eq.11111111-1111-4111-8111-111111111111", "", 10);
  backend.clearRequests();

  runUntilComplete(repository().flushOfflineQueue());

  EXPECT_TRUE(jobs().empty());
  ASSERT_EQ(backend.requests().size(), 3u);
  EXPECT_NE(backend.requests()[0].body.find("first"), std::string::npos);
  EXPECT_NE(backend.requests()[1].body.find("second"), std::string::npos);
  EXPECT_EQ(backend.requests()[2].method, "DELETE");
  EXPECT_EQ(backend.tableRows("tasks").size(), 1u);
  EXPECT_TRUE(repository().uploadQueue().isRunning());
}

TEST_F(AppRepositoryQueueTest, AFlushAgainstAConstant503SendsOnceAndStops) {
  configure();
  signUp();
  seedJob("POST", "/rest/v1/tasks", R"({"id":"a"})", 30);
  seedJob("POST", "/rest/v1/tasks", R"({"id":"b"})", 20);
  backend.script({"POST", "/rest/v1/tasks", 503, R"({"message":"busy"})", -1});
  backend.clearRequests();

  runUntilComplete(repository().flushOfflineQueue());

  EXPECT_EQ(backend.requests().size(), 1u);
  auto left = jobs();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_FALSE(left[0].locked);
  EXPECT_EQ(left[0].attempts, 2);
  EXPECT_TRUE(repository().uploadQueue().isRunning());
}

// A refused job that is waiting out its back-off must not end the flush of the jobs behind it.
TEST_F(AppRepositoryQueueTest, AFlushSendsTheOtherJobsPastARefusedJobInBackOff) {
  configure();
  signUp();
  backend.script({"POST", "/rest/v1/categorization_requests", 409, R"({"message":"duplicate key"})", -1});
  seedJob("POST", "/rest/v1/categorization_requests?on_conflict=id", R"({"id":"refused"})", 30);
  seedJob("POST", "/rest/v1/tasks?on_conflict=id", R"({"id":"11111111-1111-4111-8111-111111111111","title":"first"})", 20);
  seedJob("POST", "/rest/v1/tasks?on_conflict=id", R"({"id":"22222222-2222-4222-8222-222222222222","title":"second"})", 10);
  backend.clearRequests();

  runUntilComplete(repository().flushOfflineQueue());  // the refused job is the oldest: the flush ends there
  EXPECT_EQ(backend.requests().size(), 1u);
  EXPECT_EQ(jobs().size(), 3u);

  runUntilComplete(repository().flushOfflineQueue());  // it is in back-off now
  EXPECT_EQ(backend.requestsTo("POST", "/rest/v1/categorization_requests").size(), 1u);
  EXPECT_EQ(backend.requestsTo("POST", "/rest/v1/tasks").size(), 2u);
  EXPECT_EQ(backend.tableRows("tasks").size(), 2u);
  std::vector<std::string> left = jobBodies();
  EXPECT_EQ(left, (std::vector<std::string>{R"({"id":"refused"})"}));
  EXPECT_TRUE(repository().uploadQueue().isRunning());
}

TEST_F(AppRepositoryQueueTest, AFlushEndsAtAJobThatGetsNoAnswer) {
  configure();
  signUp();
  std::string deadPort;
  {
    LoopbackServer gone;
    deadPort = std::to_string(gone.port());
  }
  seedJob("POST", "/rest/v1/tasks", R"({"id":"a"})", 30);
  seedJob("POST", "/rest/v1/tasks", R"({"id":"b"})", 20);
  auto redirect = [deadPort](sqlite::Connection& c) {
    c.execute("UPDATE HttpJobs SET url = ? WHERE body = ?", {"http://127.0.0.1:" + deadPort + "/rest/v1/tasks", R"({"id":"a"})"});
  };
  runUntilComplete(testing::onDatabase(repository().uploadQueue().database(), std::move(redirect)));
  repository().uploadQueue().stop();
  backend.clearRequests();

  runUntilComplete(repository().flushOfflineQueue());

  EXPECT_TRUE(backend.requests().empty());
  EXPECT_EQ(jobs().size(), 2u);
  EXPECT_FALSE(repository().uploadQueue().isRunning());  // it was stopped before the flush
}

// Each upload used to back off on its own: during a spell of refusals an older upsert of a record could
// land after a newer one, or after its delete and bring the row back.
TEST_F(AppRepositoryQueueTest, AnOlderWriteThatFailsLongerNeverLandsAfterANewerOne) {
  configure();
  const std::string ann = signUp();
  struct Case {
    const char* then;
    bool deletes;  // else a newer upsert
  };
  const Case cases[] = {{"a newer upsert", false}, {"a delete", true}};
  for (const auto& c : cases) {
    models::Task task = sampleRecord<models::Task>(ann);
    task.title = "older";
    // The older upsert is refused three times: the newer write, sent on its own, would go through first.
    backend.script({"POST", "/rest/v1/tasks", 503, R"({"message":"busy"})", 3});
    runUntilComplete(repository().upsert(task));
    if (c.deletes) {
      runUntilComplete(repository().remove(task));
    } else {
      task.title = "newer";
      runUntilComplete(repository().upsert(task));
    }
    for (int tick = 0; tick < 60 && !jobs().empty(); ++tick) {
      clock.advance(seconds(5));
      testing::settle();
    }

    EXPECT_TRUE(jobs().empty()) << c.then;
    std::vector<std::string> titles;
    for (const auto& row : backend.tableRows("tasks"))
      if (row.value("id", "") == *task.id) titles.push_back(row.value("title", ""));
    EXPECT_EQ(titles, c.deletes ? std::vector<std::string>{} : std::vector<std::string>{"newer"}) << c.then;
    backend.clearScripts();
  }
}

// The preferences row is written a few columns at a time. Every upsert that merges duplicates was taken
// for a whole-row write, so offline only the last part reached the backend; and each part waiting behind
// an older one was logged as a failed sync.
TEST_F(AppRepositoryQueueTest, PreferencesWrittenOfflineReachTheBackendEveryPartOfThem) {
  configure();
  const std::string ann = signUp();
  std::vector<std::string> errors;
  AppLogger::setErrorSink([&errors](const std::string& error, const std::optional<std::string>&, const std::string& line) {
    errors.push_back(line + " | " + error);
  });
  backend.script({"POST", "/rest/v1/user_preferences", 503, R"({"message":"offline"})", 2});
  auto service = std::make_shared<SupabaseService>();
  UserPreferencesService::OnboardingAnswers answers;
  answers.role = "developer";
  answers.supabaseService = service;
  answers.workDays = {false, true, true, true, true, true, false};
  answers.workStart = {9, 0};
  answers.workEnd = {17, 0};
  runUntilComplete(UserPreferencesService::syncOnboardingAnswers(answers));
  runUntilComplete(UserPreferencesService::syncDataPreferences(false, DataStoragePreference::offlineOnly, *service));
  runUntilComplete(UserPreferencesService::syncTutorialCompleted(true, *service));
  runUntilComplete(UserPreferencesService::syncOnboardingCompleted(*service));
  runUntilComplete(UserPreferencesService::syncPreferences(*service, {[] { return std::string("Europe/Berlin"); },
                                                                     [] { return std::string("de"); }}));
  AppLogger::setErrorSink(nullptr);
  for (int tick = 0; tick < 60 && !jobs().empty(); ++tick) {
    clock.advance(seconds(5));
    testing::settle();
  }

  EXPECT_TRUE(jobs().empty());
  const auto rows = backend.tableRows("user_preferences");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].value("user_id", ""), ann);
  EXPECT_EQ(rows[0].value("role", ""), "developer");
  EXPECT_EQ(rows[0].value("work_end", ""), "17:00");
  EXPECT_EQ(rows[0].value("data_storage_preference", ""), "offline_only");
  EXPECT_EQ(rows[0].value("tutorial_completed", false), true);
  EXPECT_EQ(rows[0].value("onboarding_completed", false), true);
  EXPECT_EQ(rows[0].value("timezone", ""), "Europe/Berlin");
  EXPECT_EQ(rows[0].value("language_code", ""), "de");
  // Only the send that failed is an error; the parts behind it were not sent yet.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("[UserPreferencesService] Sync onboarding answers failed", 0), 0u) << errors[0];
}

TEST_F(AppRepositoryQueueTest, UploadsOfDeletedRulesAreDroppedAtTheNextStart) {
  configure();
  const std::string user = signUp();
  models::TrackingRule kept = sampleRecord<models::TrackingRule>(user);
  runUntilComplete(repository().localDatabase().upsert(kept));
  const std::string rules = "/rest/v1/tracking_rules?on_conflict=id";
  seedJob("POST", rules, R"({"id":")" + *kept.id + R"(","updated_at":null})");     // the rule exists: stays
  seedJob("POST", rules, R"({"id":"gone-1","app_name":"X","updated_at":null})");   // dropped
  seedJob("POST", rules, R"({"id":"gone-2","created_at":null,"updated_at":"2026-03-05T10:00:00.000"})");  // dropped
  seedJob("POST", rules, R"({"id":"gone-3","updated_at":"2026-03-05T10:00:00.000"})");  // no null time stamp
  seedJob("POST", rules, R"({"id":7,"updated_at":null})");                           // id not text
  seedJob("POST", rules, R"([{"id":"gone-4","updated_at":null}])");                  // not an object
  seedJob("DELETE", "/rest/v1/tracking_rules?id=eq.gone-5", R"({"id":"gone-5","updated_at":null})");
  seedJob("POST", "/rest/v1/tasks", R"({"id":"gone-6","updated_at":null})");
  runUntilComplete(AppRepository::resetForTesting());

  LogCapture log;
  configure();

  EXPECT_TRUE(log.has("[AppRepository] Dropped 2 stuck uploads for deleted rules."));
  std::vector<std::string> bodies = jobBodies();
  EXPECT_EQ(bodies.size(), 6u);
  for (const auto& body : bodies) {
    EXPECT_EQ(body.find("gone-1"), std::string::npos);
    EXPECT_EQ(body.find("gone-2"), std::string::npos);
  }
  EXPECT_TRUE(repository().uploadQueue().isRunning());
}

TEST_F(AppRepositoryQueueTest, ExeIsStrippedFromStoredApplicationNamesAtStart) {
  configure();
  const std::string user = signUp();
  auto& local = repository().localDatabase();
  for (const char* name : {"Slack.exe", "Code.EXE", ".exe", "Notepad", "x.exe.exe"}) {
    models::AppSession session = sampleRecord<models::AppSession>(user);
    session.appName = name;
    runUntilComplete(local.upsert(session));
  }
  models::TrackingRule rule = sampleRecord<models::TrackingRule>(user);
  rule.appName = "Teams.exe";
  runUntilComplete(local.upsert(rule));
  models::HourlyAppAggregate block = sampleRecord<models::HourlyAppAggregate>(user);
  block.appName = "Zoom.Exe";
  runUntilComplete(local.upsert(block));
  models::CategorizationRequest request = sampleRecord<models::CategorizationRequest>(user);
  request.appName = "Figma.exe";
  runUntilComplete(local.upsert(request));
  runUntilComplete(AppRepository::resetForTesting());

  configure();
  std::multiset<std::string> names;
  for (const auto& s : runUntilComplete(repository().get<models::AppSession>(ReadPolicy::localOnly))) names.insert(s.appName);
  EXPECT_EQ(names, (std::multiset<std::string>{"Slack", "Code", ".exe", "Notepad", "x.exe"}));
  EXPECT_EQ(runUntilComplete(repository().get<models::TrackingRule>(ReadPolicy::localOnly)).at(0).appName, "Teams");
  EXPECT_EQ(runUntilComplete(repository().get<models::HourlyAppAggregate>(ReadPolicy::localOnly)).at(0).appName, "Zoom");
  EXPECT_EQ(runUntilComplete(repository().get<models::CategorizationRequest>(ReadPolicy::localOnly)).at(0).appName, "Figma");
}

}  // namespace
}  // namespace tovra
