// The development backend's own rules: who sees which rows, what upserts and deletes do, the day
// summary the server writes, and the request log and scripted answers that tests rely on.
#include "tools/dev-backend/dev_backend.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/platform/backend/backend_client.h"
#include "app/platform/backend/backend_errors.h"
#include "tests/support/async_helpers.h"
#include "tests/support/dev_backend_fixture.h"
#include "tests/support/fake_credential_store.h"

namespace tovra {
namespace {

using Json = nlohmann::ordered_json;
using devbackend::DevBackend;
using testing::FakeCredentialStore;
using testing::thrown;

// One signed-in (or signed-out) client of the backend.
struct Account {
  FakeCredentialStore store;
  std::unique_ptr<BackendClient> client;
  std::string userId;

  Json select(const std::string& table, const std::string& columns = "*") {
    return runUntilComplete(client->from(table).select(columns).execute());
  }
};

class DevBackendTest : public ::testing::Test {
 protected:
  std::unique_ptr<Account> account(const std::optional<std::string>& email) {
    auto a = std::make_unique<Account>();
    BackendClient::Options options;
    options.url = backend.baseUrl();
    a->client = std::make_unique<BackendClient>(options, sender, a->store);
    runUntilComplete(a->client->auth().initialize());
    if (email) a->userId = testing::signUpAccount(a->client->auth(), *email).user.id;
    return a;
  }

  HttpResponse raw(std::string method, std::string path, std::string body = {}) {
    HttpRequest request;
    request.method = std::move(method);
    request.url = backend.baseUrl() + path;
    if (!body.empty()) request.headers.emplace_back("Content-Type", "application/json");
    request.body = std::move(body);
    return runUntilComplete(http.send(std::move(request)));
  }

  VirtualScheduler clock{1'772'000'000'000'000};  // 2026-02-25
  ScopedScheduler scoped{clock};
  DevBackend backend{testing::testBackendOptions(/*clientKey=*/"")};  // clients and raw requests go without a key
  HttpClient http;
  HttpClientSender sender{http};
};

TEST_F(DevBackendTest, EachUserSeesOwnRowsAndTheSharedOnes) {
  auto ann = account("ann@example.com");
  auto bob = account("bob@example.com");
  auto nobody = account(std::nullopt);

  runUntilComplete(ann->client->from("tasks").upsert(Json{{"id", "task-a"}, {"title", "Ann's"}, {"status", "backlog"}}));
  runUntilComplete(bob->client->from("tasks").upsert(Json{{"id", "task-b"}, {"title", "Bob's"}, {"status", "backlog"}}));
  runUntilComplete(ann->client->from("categories").upsert(Json{{"display_name", "Ann only"}, {"color_hex", "#000000"}}));

  const Json annTasks = ann->select("tasks");
  ASSERT_EQ(annTasks.size(), 1u);
  EXPECT_EQ(annTasks[0]["id"], "task-a");
  EXPECT_EQ(annTasks[0]["user_id"], ann->userId);  // a row sent without user_id becomes the sender's
  EXPECT_EQ(bob->select("tasks").size(), 1u);
  EXPECT_EQ(ann->select("categories").size(), 11u);  // ten shared, one of her own
  EXPECT_EQ(bob->select("categories").size(), 10u);
  EXPECT_EQ(nobody->select("categories").size(), 10u);
  EXPECT_TRUE(nobody->select("tasks").empty());

  struct Case {
    const char* name;
    Account* who;
    const char* table;
    Json row;
    int status;
  };
  const Case refusals[] = {
      {"another user's id", bob.get(), "tasks", Json{{"id", "task-a"}, {"title", "stolen"}, {"status", "backlog"}}, 403},
      {"another user's user_id", bob.get(), "tasks", Json{{"id", "task-c"}, {"user_id", ann->userId}, {"title", "x"}, {"status", "backlog"}}, 403},
      {"a shared category", bob.get(), "categories", Json{{"id", 9}, {"display_name", "Mine now"}}, 403},
      {"signed out", nobody.get(), "tasks", Json{{"id", "task-d"}, {"title", "x"}, {"status", "backlog"}}, 401},
  };
  for (const auto& c : refusals) {
    auto error = thrown<RestError>(c.who->client->from(c.table).upsert(c.row));
    ASSERT_TRUE(error) << c.name;
    EXPECT_EQ(error->status(), c.status) << c.name;
  }
  // A delete only reaches the caller's own rows.
  runUntilComplete(bob->client->from("tasks").eq("id", "task-a").remove());
  runUntilComplete(bob->client->from("categories").eq("id", 9).remove());
  EXPECT_EQ(ann->select("tasks").size(), 1u);
  EXPECT_EQ(ann->select("tasks")[0]["title"], "Ann's");
  EXPECT_EQ(bob->select("categories").size(), 10u);
}

TEST_F(DevBackendTest, UpsertsMergeIntoTheRowWithTheSameConflictColumns) {
  auto ann = account("ann@example.com");
  runUntilComplete(ann->client->from("tasks").upsert(Json{{"id", "t1"}, {"title", "Draft"}, {"status", "backlog"}, {"notes", "n"}}));
  Json stored = runUntilComplete(ann->client->from("tasks").upsert(Json{{"id", "t1"}, {"title", "Final"}, {"status", "completed"}}));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["title"], "Final");
  EXPECT_EQ(stored[0]["notes"], "n");  // columns not sent keep their value
  EXPECT_EQ(ann->select("tasks").size(), 1u);

  // One preferences row per user, keyed by user_id.
  TableQuery::UpsertOptions byUser;
  byUser.onConflict = "user_id";
  runUntilComplete(ann->client->from("user_preferences").upsert(Json{{"user_id", ann->userId}, {"timezone", "Europe/Berlin"}}, byUser));
  runUntilComplete(ann->client->from("user_preferences").upsert(Json{{"user_id", ann->userId}, {"language_code", "de"}}, byUser));
  const Json prefs = ann->select("user_preferences");
  ASSERT_EQ(prefs.size(), 1u);
  EXPECT_EQ(prefs[0]["timezone"], "Europe/Berlin");
  EXPECT_EQ(prefs[0]["language_code"], "de");

  // Several rows in one request, answered without representation.
  TableQuery::UpsertOptions minimal;
  minimal.returnRepresentation = false;
  Json two = Json::array({Json{{"id", "t2"}, {"title", "a"}, {"status", "backlog"}}, Json{{"id", "t3"}, {"title", "b"}, {"status", "backlog"}}});
  EXPECT_TRUE(runUntilComplete(ann->client->from("tasks").upsert(two, minimal)).empty());
  EXPECT_EQ(ann->select("tasks").size(), 3u);

  // A new category gets the next integer id.
  Json category = runUntilComplete(ann->client->from("categories").upsert(Json{{"display_name", "Reading"}, {"color_hex", "#111111"}}));
  EXPECT_EQ(category[0]["id"], 11);
}

TEST_F(DevBackendTest, ReadsFilterByEqualityAndEmbedRelatedRows) {
  auto ann = account("ann@example.com");
  runUntilComplete(ann->client->from("tracking_rules").upsert(Json::array({
      Json{{"id", "r1"}, {"app_name", "Code"}, {"category_id", 1}, {"window_title_regex", nullptr}},
      Json{{"id", "r2"}, {"app_name", "Slack"}, {"category_id", 5}, {"window_title_regex", nullptr}},
      Json{{"id", "r3"}, {"app_name", "Orphan"}, {"category_id", 999}, {"window_title_regex", "x"}},
  })));
  struct Case {
    const char* column;
    Json value;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"app_name", "Slack", {"r2"}},
      {"app_name", "slack", {}},  // equality is exact
      {"category_id", 1, {"r1"}},
      {"window_title_regex", nullptr, {"r1", "r2"}},  // is.null
      {"window_title_regex", "x", {"r3"}},
  };
  for (const auto& c : cases) {
    Json rows = runUntilComplete(ann->client->from("tracking_rules").eq(c.column, c.value).execute());
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row["id"]);
    EXPECT_EQ(ids, c.ids) << c.column << " = " << c.value.dump();
  }
  const Json rows = runUntilComplete(ann->client->from("tracking_rules").select("id, category:categories(display_name)").execute());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], Json({{"id", "r1"}, {"category", {{"display_name", "Coding"}}}}));
  EXPECT_TRUE(rows[2]["category"].is_null());  // no such category
  EXPECT_EQ(runUntilComplete(ann->client->from("tracking_rules").limit(2).execute()).size(), 2u);
  EXPECT_EQ(raw("GET", "/rest/v1/tracking_rules?select=*,owner:users(*)").status, 400);
  EXPECT_EQ(raw("GET", "/rest/v1/tracking_rules?app_name=like.S*").status, 400);
  EXPECT_EQ(raw("DELETE", "/rest/v1/categories").status, 401);
}

TEST_F(DevBackendTest, OrderedReadsPutRowsWithoutTheColumnFirstDescendingAndLastAscending) {
  auto ann = account("ann@example.com");
  runUntilComplete(ann->client->from("tracking_rules").upsert(Json::array({
      Json{{"id", "r1"}, {"app_name", "B"}, {"category_id", 1}, {"window_title_regex", nullptr}},
      Json{{"id", "r2"}, {"app_name", "C"}, {"category_id", 1}, {"window_title_regex", "b"}},
      Json{{"id", "r3"}, {"app_name", "A"}, {"category_id", 1}, {"window_title_regex", "a"}},
      Json{{"id", "r4"}, {"app_name", "D"}, {"category_id", 1}, {"window_title_regex", nullptr}},
  })));
  struct Case {
    bool descending;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {false, {"r3", "r2", "r1", "r4"}},  // nulls last, in stored order
      {true, {"r1", "r4", "r2", "r3"}},   // nulls first, in stored order
  };
  for (const auto& c : cases) {
    const Json rows =
        runUntilComplete(ann->client->from("tracking_rules").order("window_title_regex", c.descending).execute());
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row["id"]);
    EXPECT_EQ(ids, c.ids) << (c.descending ? "desc" : "asc");
  }
}

TEST_F(DevBackendTest, AccessTokensExpireAndEndWithTheSession) {
  auto ann = account("ann@example.com");
  const Session session = *ann->client->auth().currentSession();
  auto withToken = [this](const std::string& token) {
    HttpRequest request;
    request.url = backend.baseUrl() + "/rest/v1/tasks";
    request.headers = {{"Authorization", "Bearer " + token}};
    return runUntilComplete(http.send(std::move(request))).status;
  };
  EXPECT_EQ(withToken(session.accessToken), 200);
  EXPECT_EQ(withToken("made-up"), 401);
  clock.setNowMicros((session.expiresAt + 1) * 1'000'000);
  EXPECT_EQ(withToken(session.accessToken), 401);
  // The client refreshes before it reads, so it carries on.
  EXPECT_NO_THROW(ann->select("tasks"));
}

TEST_F(DevBackendTest, TheServerSummarisesEachLocalDayFromItsCategoryAggregates) {
  auto ann = account("ann@example.com");
  TableQuery::UpsertOptions byUser;
  byUser.onConflict = "user_id";
  runUntilComplete(ann->client->from("user_preferences").upsert(Json{{"timezone", "Europe/Berlin"}}, byUser));
  // Ann treats Learning (7) as not focused.
  runUntilComplete(ann->client->from("user_category_settings").upsert(Json{
      {"id", "s1"}, {"category_id", 7}, {"is_focus_category", false}, {"is_work_category", true}, {"is_distraction_category", false}}));
  auto aggregate = [](const char* id, const char* hour, int category, int seconds, int switches) {
    return Json{{"id", id}, {"category_id", category}, {"hour", hour}, {"duration_seconds", seconds}, {"switch_count", switches}};
  };
  runUntilComplete(ann->client->from("hourly_category_aggregates").upsert(Json::array({
      aggregate("a1", "2026-03-06T23:15:00.000Z", 1, 900, 2),  // 00:15 on 7 March in Berlin
      aggregate("a2", "2026-03-07T09:00:00.000Z", 6, 600, 1),  // Meetings
      aggregate("a3", "2026-03-07T10:00:00.000Z", 7, 300, 3),  // Learning, not focus for Ann
      aggregate("a4", "2026-03-07T23:00:00.000Z", 1, 900, 0),  // already 8 March in Berlin
  })));
  Json summaries = runUntilComplete(ann->client->from("daily_summaries").eq("date", "2026-03-07").execute());
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_EQ(summaries[0]["user_id"], ann->userId);
  EXPECT_EQ(summaries[0]["focus_seconds"], 900);
  EXPECT_EQ(summaries[0]["meeting_seconds"], 600);
  EXPECT_EQ(summaries[0]["switch_count"], 6);
  EXPECT_DOUBLE_EQ(summaries[0]["efficiency_score"].get<double>(), 50.0);
  EXPECT_EQ(runUntilComplete(ann->client->from("daily_summaries").execute()).size(), 2u);

  // Deleting a day's aggregates takes its summary along; another user sees none of it.
  runUntilComplete(ann->client->from("hourly_category_aggregates").eq("id", "a4").remove());
  EXPECT_TRUE(runUntilComplete(ann->client->from("daily_summaries").eq("date", "2026-03-08").execute()).empty());
  auto bob = account("bob@example.com");
  EXPECT_TRUE(bob->select("daily_summaries").empty());

  FunctionResponse response = runUntilComplete(ann->client->invokeFunction("generate-ai-insights", Json{{"date", "2026-03-07"}}));
  EXPECT_EQ(response.status, 200);
  auto insights = runUntilComplete(ann->client->from("ai_insights")
                                       .select("eod_summary, productivity_insights")
                                       .eq("user_id", ann->userId)
                                       .eq("date", "2026-03-07")
                                       .maybeSingle());
  ASSERT_TRUE(insights);
  EXPECT_EQ(insights->size(), 2u);
  EXPECT_NE((*insights)["eod_summary"].get<std::string>().find("30 min"), std::string::npos) << insights->dump();
  EXPECT_FALSE((*insights)["productivity_insights"].empty());

  // Generating again replaces the day's entry; signed out, the function refuses.
  runUntilComplete(ann->client->invokeFunction("generate-ai-insights", Json{{"date", "2026-03-07"}}));
  EXPECT_EQ(ann->select("ai_insights").size(), 1u);
  auto nobody = account(std::nullopt);
  auto refused = thrown<FunctionError>(nobody->client->invokeFunction("generate-ai-insights", Json{{"date", "2026-03-07"}}));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status(), 401);
}

TEST_F(DevBackendTest, ScriptedAnswersAndTheRequestLogOverHttp) {
  auto ann = account("ann@example.com");
  backend.clearRequests();
  const Json script = {{"method", "POST"}, {"path", "/rest/v1/tasks"}, {"status", 503}, {"times", 2}};
  ASSERT_EQ(raw("POST", "/_dev/scripts", script.dump()).status, 201);

  Json task = {{"id", "t1"}, {"title", "x"}, {"status", "backlog"}};
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto error = thrown<RestError>(ann->client->from("tasks").upsert(task));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), 503);
  }
  EXPECT_NO_THROW(runUntilComplete(ann->client->from("tasks").upsert(task)));
  EXPECT_EQ(ann->select("tasks").size(), 1u);

  HttpResponse log = raw("GET", "/_dev/requests");
  ASSERT_EQ(log.status, 200);
  const Json entries = Json::parse(log.body);
  std::vector<int> statuses;  // the script and the log itself are not logged
  for (const auto& e : entries) statuses.push_back(e["status"]);
  ASSERT_EQ(statuses, (std::vector<int>{503, 503, 201, 200}));
  EXPECT_EQ(entries[2]["headers"]["Authorization"], "[redacted]");
  EXPECT_EQ(Json::parse(entries[2]["body"].get<std::string>()), task);

  // A script without a count stays until cleared.
  backend.script({"", "/rest/v1/", 500, R"({"message":"down"})", 0});
  EXPECT_TRUE(thrown<RestError>(ann->client->from("tasks").execute()));
  EXPECT_TRUE(thrown<RestError>(ann->client->from("projects").execute()));
  EXPECT_EQ(raw("DELETE", "/_dev/scripts").status, 204);
  EXPECT_NO_THROW(ann->select("tasks"));
  EXPECT_EQ(raw("DELETE", "/_dev/requests").status, 204);
  EXPECT_TRUE(backend.requests().empty());
}

TEST(DevBackendProgram, KeepsAccountsInItsDatabaseFileAndSeedsTheDemoAccount) {
  VirtualScheduler clock;
  ScopedScheduler scoped(clock);
  const std::string path = ::testing::TempDir() + "/dev-backend-" + std::to_string(::getpid()) + ".sqlite";
  std::remove(path.c_str());
  DevBackend::Options options;
  options.port = 0;
  options.databasePath = path;
  options.passwordIterations = 1000;
  std::string first, second;
  {
    DevBackend backend(options);
    first = backend.seedDemoAccount();
  }
  DevBackend backend(options);
  second = backend.seedDemoAccount();  // the same account, with a new password
  EXPECT_NE(first, second);
  HttpClient http;
  HttpClientSender sender(http);
  FakeCredentialStore store;
  BackendClient::Options clientOptions;
  clientOptions.url = backend.baseUrl();
  BackendClient client(clientOptions, sender, store);
  EXPECT_TRUE(thrown<AuthError>(client.auth().signInWithPassword(devbackend::kDemoEmail, first)));
  AuthResponse signedIn = runUntilComplete(client.auth().signInWithPassword(devbackend::kDemoEmail, second));
  ASSERT_TRUE(signedIn.session);
  EXPECT_EQ(runUntilComplete(client.from("categories").execute()).size(), 10u);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600);
  for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
}

}  // namespace
}  // namespace tovra
