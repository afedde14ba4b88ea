// The upload queue against the development backend, whose scripted answers play the statuses; virtual
// time drives the 5-second ticks.
#include "app/store/offline/http_jobs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/http/loopback_server.h"
#include "app/core/sqlite/database.h"
#include "tests/support/async_helpers.h"
#include "tests/support/dev_backend_fixture.h"
#include "tests/support/test_env.h"

namespace tovra {
namespace {

using std::chrono::seconds;
using testing::onDatabase;
using testing::settle;
using testing::TempDir;

// Sends through an HttpClient; runs `before` first, so a test can look at the table mid-send.
class ObservingSender final : public HttpSender {
 public:
  explicit ObservingSender(HttpClient& http) : _http(&http) {}
  std::function<Task<void>()> before;
  std::vector<HttpRequest> sent;

  Task<HttpResponse> send(HttpRequest request) override { return _send(this, std::move(request)); }

 private:
  static Task<HttpResponse> _send(ObservingSender* self, HttpRequest request) {
    if (self->before) co_await self->before();
    self->sent.push_back(request);
    co_return co_await self->_http->send(std::move(request));
  }
  HttpClient* _http;
};

Task<void> snapshot(HttpJobs* jobs, std::vector<HttpJob>* out) { *out = co_await jobs->jobs(); }

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class HttpJobsTest : public ::testing::Test {
 protected:
  HttpRequest post(const std::string& table, const std::string& body) {
    HttpRequest request;
    request.method = "POST";
    request.url = backend.baseUrl() + "/rest/v1/" + table + "?on_conflict=id&id=eq.1";
    request.headers = {{"apikey", "client-key"},
                       {"Authorization", "Bearer secret-access-token"},
                       {"Content-Type", "application/json"},
                       {"Prefer", "return=representation"}};
    request.body = body;
    return request;
  }

  HttpResponse send(HttpRequest request) { return runUntilComplete(jobs->send(std::move(request))); }
  std::vector<HttpJob> stored() { return runUntilComplete(jobs->jobs()); }
  // Moves virtual time on by one tick and lets the tick's work finish.
  void tick() {
    clock.advance(seconds(5));
    settle();
  }
  void exec(const std::string& sql) {
    runUntilComplete(onDatabase(database, [sql](sqlite::Connection& c) { c.exec(sql); }));
  }
  std::int64_t nowMillis() const { return clock.nowMicros() / 1000; }

  VirtualScheduler clock;
  ScopedScheduler scoped{clock};
  devbackend::DevBackend backend{testing::testBackendOptions()};
  TempDir dir;
  HttpClient http;
  std::shared_ptr<ObservingSender> sender = std::make_shared<ObservingSender>(http);
  std::shared_ptr<sqlite::Database> database =
      runUntilComplete(sqlite::Database::open(dir / std::string(kUploadQueueDatabaseFileName)));
  std::shared_ptr<HttpJobs> jobs = [this] {
    auto created = HttpJobs::create(database, sender);
    runUntilComplete(created->initialize());
    return created;
  }();
};

TEST_F(HttpJobsTest, ReadsAndAccountRequestsGoStraightThroughAndAreNeverStored) {
  struct Case {
    const char* method;
    const char* path;
  };
  const Case cases[] = {
      {"GET", "/rest/v1/tasks?select=*"},
      {"HEAD", "/rest/v1/tasks"},
      {"POST", "/auth/v1/token?grant_type=password"},
      {"POST", "/auth/v1/logout"},
      {"POST", "/storage/v1/object/x"},
  };
  for (const auto& c : cases) {
    HttpRequest request;
    request.method = c.method;
    request.url = backend.baseUrl() + c.path;
    request.body = c.method == std::string("GET") || c.method == std::string("HEAD") ? "" : "{}";
    send(std::move(request));
    EXPECT_TRUE(stored().empty()) << c.method << " " << c.path;
  }
  EXPECT_EQ(sender->sent.size(), std::size(cases));
}

TEST_F(HttpJobsTest, AWriteIsStoredLockedWithoutCredentialsAndRemovedAfterASuccess) {
  backend.script({"POST", "/rest/v1/tasks", 201, R"([{"id":"t1"}])", 1});
  std::vector<HttpJob> during;
  sender->before = [queue = jobs.get(), out = &during] { return snapshot(queue, out); };

  HttpResponse response = send(post("tasks", R"({"id":"t1","title":"Write"})"));

  EXPECT_EQ(response.status, 201);
  ASSERT_EQ(during.size(), 1u);
  const HttpJob& job = during[0];
  EXPECT_TRUE(job.locked);
  EXPECT_EQ(job.requestMethod, "POST");
  EXPECT_EQ(job.url, backend.baseUrl() + "/rest/v1/tasks?on_conflict=id&id=eq.1");
  EXPECT_EQ(job.body, R"({"id":"t1","title":"Write"})");
  EXPECT_EQ(job.encoding, "utf-8");
  EXPECT_EQ(job.attempts, 1);
  EXPECT_EQ(job.createdAt, nowMillis());
  // The header names stay (the sender refills them); their values never reach the file.
  EXPECT_EQ(job.headers, (HttpHeaders{{"apikey", ""}, {"Authorization", ""}, {"Content-Type", "application/json"},
                                      {"Prefer", "return=representation"}}));
  // The request itself went out with its credentials.
  EXPECT_EQ(findHeader(sender->sent.at(0).headers, "Authorization"), "Bearer secret-access-token");
  EXPECT_TRUE(stored().empty());
}

TEST_F(HttpJobsTest, NoCredentialReachesTheQueueFile) {
  backend.script({"POST", "/rest/v1/tasks", 503, "{}", -1});
  send(post("tasks", R"({"id":"t1"})"));
  ASSERT_EQ(stored().size(), 1u);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string text = fileText(entry.path());
    EXPECT_EQ(text.find("secret-access-token"), std::string::npos) << entry.path();
    EXPECT_EQ(text.find("client-key"), std::string::npos) << entry.path();
  }
  struct stat info {};
  ASSERT_EQ(::stat((dir / std::string(kUploadQueueDatabaseFileName)).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(HttpJobsTest, TheAnswersStatusDecidesWhetherTheJobStays) {
  struct Case {
    int status;
    bool stays;
  };
  const Case cases[] = {
      {200, false}, {201, false}, {204, false}, {302, false}, {422, false}, {501, false},
      {400, true},  {401, true},  {403, true},  {404, true},  {405, true},  {408, true},
      {409, true},  {429, true},  {500, true},  {502, true},  {503, true},  {504, true},
  };
  for (const auto& c : cases) {
    backend.script({"POST", "/rest/v1/tasks", c.status, "{}", 1});
    HttpResponse response = send(post("tasks", R"({"status":)" + std::to_string(c.status) + "}"));
    EXPECT_EQ(response.status, c.status);
    std::vector<HttpJob> left = stored();
    ASSERT_EQ(left.size(), c.stays ? 1u : 0u) << c.status;
    if (c.stays) {
      EXPECT_FALSE(left[0].locked) << c.status;
    }
    runUntilComplete(jobs->deleteAllJobs());
  }
}

TEST_F(HttpJobsTest, ADroppedConnectionAnswers501AndKeepsTheJobUnlocked) {
  std::string deadUrl;
  {
    LoopbackServer gone;
    deadUrl = gone.baseUrl();
  }
  HttpRequest request = post("tasks", R"({"id":"t1"})");
  request.url = deadUrl + "/rest/v1/tasks";

  HttpResponse response = send(std::move(request));

  EXPECT_EQ(response.status, 501);
  EXPECT_EQ(response.body, "unknown internal error");
  std::vector<HttpJob> left = stored();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_FALSE(left[0].locked);
  EXPECT_EQ(left[0].attempts, 1);
}

TEST_F(HttpJobsTest, StoringTheSameRequestAgainBumpsTheJobInsteadOfAddingOne) {
  backend.script({"POST", "/rest/v1/tasks", 503, "{}", -1});
  send(post("tasks", R"({"id":"t1"})"));
  const std::int64_t first = nowMillis();
  clock.advance(seconds(42));
  send(post("tasks", R"({"id":"t1"})"));
  send(post("tasks", R"({"id":"t2"})"));  // another body: another job

  std::vector<HttpJob> left = stored();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].attempts, 2);
  EXPECT_EQ(left[0].createdAt, first);
  EXPECT_EQ(left[0].updatedAt, first + 42'000);
  EXPECT_EQ(left[1].attempts, 1);
}

TEST_F(HttpJobsTest, EachTickSendsTheOldestJobSoAFailingJobIsRetriedFirst) {
  backend.script({"POST", "/rest/v1/tasks", 503, "{}", -1});
  backend.script({"POST", "/rest/v1/sessions", 503, "{}", 1});
  send(post("tasks", R"({"id":"old"})"));
  clock.advance(seconds(1));
  send(post("sessions", R"({"id":"new"})"));
  backend.clearRequests();
  jobs->start();

  for (int i = 0; i < 3; ++i) tick();
  EXPECT_EQ(backend.requestsTo("POST", "/rest/v1/tasks").size(), 3u);
  EXPECT_TRUE(backend.requestsTo("POST", "/rest/v1/sessions").empty());
  EXPECT_EQ(stored().at(0).attempts, 4);

  backend.clearScripts();
  backend.script({"POST", "/", 201, "[]", -1});
  tick();
  EXPECT_EQ(stored().size(), 1u);  // the old job is through
  tick();
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(backend.requestsTo("POST", "/rest/v1/sessions").size(), 1u);
  // The stored job went out again with the headers it was stored with, credentials left empty.
  EXPECT_EQ(findHeader(sender->sent.back().headers, "Authorization"), "");
}

TEST_F(HttpJobsTest, AJobYoungerThanFiveSecondsIsLeftToItsOwnSend) {
  backend.script({"POST", "/rest/v1/tasks", 503, "{}", -1});
  jobs->start();
  clock.advance(seconds(3));  // the first tick is due at 5 s
  send(post("tasks", R"({"id":"t1"})"));
  backend.clearRequests();
  tick();  // at 5 s the job is 2 s old
  EXPECT_TRUE(backend.requests().empty());
  tick();  // at 10 s it is 7 s old
  EXPECT_EQ(backend.requests().size(), 1u);
}

TEST_F(HttpJobsTest, AStuckLockIsReleasedAfter120SecondsAndTheJobSentAtTheNextTick) {
  backend.script({"POST", "/", 201, "[]", -1});
  const std::int64_t t0 = nowMillis();
  auto seed = [t0, url = backend.baseUrl() + "/rest/v1/tasks"](sqlite::Connection& c) {
    c.execute(
        "INSERT INTO HttpJobs (attempts, body, encoding, headers, locked, request_method, updated_at, url, created_at) "
        "VALUES (1, '{}', 'utf-8', '{}', 1, 'POST', ?, ?, ?)",
        {t0, url, t0 - 10'000});
  };
  runUntilComplete(onDatabase(database, std::move(seed)));
  jobs->start();

  for (int elapsed = 5; elapsed <= 120; elapsed += 5) tick();
  EXPECT_TRUE(backend.requests().empty());
  EXPECT_TRUE(stored().at(0).locked);

  tick();  // 125 s: the lock is more than 120 s old and is released; nothing is sent this tick
  EXPECT_TRUE(backend.requests().empty());
  EXPECT_FALSE(stored().at(0).locked);

  tick();  // 130 s
  EXPECT_EQ(backend.requests().size(), 1u);
  EXPECT_TRUE(stored().empty());
}

TEST_F(HttpJobsTest, StopEndsTheTicks) {
  backend.script({"POST", "/rest/v1/tasks", 503, "{}", -1});
  send(post("tasks", R"({"id":"t1"})"));
  backend.clearRequests();
  jobs->start();
  EXPECT_TRUE(jobs->isRunning());
  jobs->stop();
  EXPECT_FALSE(jobs->isRunning());
  for (int i = 0; i < 3; ++i) tick();
  EXPECT_TRUE(backend.requests().empty());
}

TEST_F(HttpJobsTest, InitializeAddsCreatedAtToAnOlderTable) {
  exec("DROP TABLE HttpJobs");
  exec(
      "CREATE TABLE HttpJobs (id INTEGER PRIMARY KEY AUTOINCREMENT, attempts INTEGER DEFAULT 1, body TEXT, encoding TEXT, "
      "headers TEXT, locked INTEGER DEFAULT 0, request_method TEXT, updated_at INTEGER DEFAULT 0, url TEXT)");
  exec("INSERT INTO HttpJobs (body, request_method, url) VALUES ('{}', 'POST', 'http://127.0.0.1:1/rest/v1/tasks')");

  runUntilComplete(jobs->initialize());
  runUntilComplete(jobs->initialize());  // twice is harmless

  std::vector<HttpJob> left = stored();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].createdAt, 0);
}

}  // namespace
}  // namespace tovra
