// The upload queue against the development backend, whose scripted answers play the statuses; virtual
// time drives the 5-second ticks.
#include "app/store/offline/http_jobs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/async/run_until_complete.h"
#include "app/core/async/spawn.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/http/loopback_server.h"
#include "app/core/sqlite/database.h"
#include "tests/support/async_helpers.h"
#include "tests/support/dev_backend_fixture.h"
#include "tests/support/log_capture.h"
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
  std::vector<std::int64_t> sentAtMicros;  // virtual time of each send

  Task<HttpResponse> send(HttpRequest request) override { return _send(this, std::move(request)); }

 private:
  static Task<HttpResponse> _send(ObservingSender* self, HttpRequest request) {
    if (self->before) co_await self->before();
    self->sent.push_back(request);
    self->sentAtMicros.push_back(Scheduler::current().nowMicros());
    co_return co_await self->_http->send(std::move(request));
  }
  HttpClient* _http;
};

Task<void> snapshot(HttpJobs* jobs, std::vector<HttpJob>* out) { *out = co_await jobs->jobs(); }
Task<void> waitsForTasks(HttpJobs* jobs, bool* out) {
  std::vector<std::string> tables = {"tasks"};
  *out = co_await jobs->waitsToWrite(std::move(tables));
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class HttpJobsTest : public ::testing::Test {
 protected:
  // An upsert of the row the body's "id" names, as the store sends it: merged into the row.
  HttpRequest post(const std::string& table, const std::string& body) {
    const nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    const bool named = parsed.is_object() && parsed.contains("id") && parsed["id"].is_string();
    HttpRequest request;
    request.method = "POST";
    request.url = backend.baseUrl() + "/rest/v1/" + table + "?on_conflict=id" +
                  (named ? "&id=eq." + parsed["id"].get<std::string>() : std::string());
    request.headers = {{"apikey", "client-key"},
                       {"Authorization", "Bearer secret-access-token"},
                       {"Content-Type", "application/json"},
                       {"Prefer", "resolution=merge-duplicates,return=representation"}};
    request.body = body;
    return request;
  }

  // An upsert that asks for no row back, as the preferences row's parts are written.
  HttpRequest upsert(const std::string& table, const std::string& body) {
    HttpRequest request = post(table, body);
    for (auto& [name, value] : request.headers)
      if (name == "Prefer") value = "resolution=merge-duplicates,return=minimal";
    return request;
  }
  HttpRequest remove(const std::string& table, const std::string& id) {
    HttpRequest request;
    request.method = "DELETE";
    request.url = backend.baseUrl() + "/rest/v1/" + table + "?id=eq." + id;
    request.headers = {{"apikey", "client-key"}, {"Authorization", "Bearer secret-access-token"}};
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
  // The address of a server that has gone: a send there gets no answer.
  static std::string closedServerUrl() {
    LoopbackServer gone;
    return gone.baseUrl();
  }
  // Moves virtual time (no timer runs) to when the only job is due again, and runs one tick.
  void retryWhenDue() {
    clock.setNowMicros(std::max(clock.nowMicros(), stored().at(0).nextAttemptAt * 1000));
    runUntilComplete(jobs->tick());
  }
  // The seconds since `startMicros` at which requests to `path` went out.
  std::vector<std::int64_t> sendTimes(const std::string& path, std::int64_t startMicros) const {
    std::vector<std::int64_t> out;
    for (std::size_t i = 0; i < sender->sent.size(); ++i)
      if (sender->sent[i].url.find(path) != std::string::npos) out.push_back((sender->sentAtMicros[i] - startMicros) / 1'000'000);
    return out;
  }
  // Without the timer: runs ticks at each moment a job comes due, until `endMicros`, and leaves the
  // clock there. A day of back-off takes a few dozen ticks instead of thousands.
  void runTicksUntil(std::int64_t endMicros) {
    for (;;) {
      const std::size_t before = sender->sent.size();
      runUntilComplete(jobs->tick());
      if (sender->sent.size() > before) continue;
      std::int64_t next = endMicros + 1;
      for (const auto& job : stored()) {
        const std::int64_t due = std::max(job.nextAttemptAt, job.createdAt + 5'000) * 1000;
        if (due > clock.nowMicros()) next = std::min(next, due);
      }
      if (next > endMicros) break;
      clock.setNowMicros(next);
    }
    clock.setNowMicros(std::max(clock.nowMicros(), endMicros));
  }
  std::vector<std::string> setAsideBodies() {
    std::vector<std::string> out;
    for (const auto& job : runUntilComplete(jobs->setAsideJobs())) out.push_back(job.body);
    return out;
  }
  // Closes the queue as at quitting and opens the same file again, as at the next start.
  void restart() {
    runUntilComplete(jobs->close());
    database = runUntilComplete(sqlite::Database::open(dir / std::string(kUploadQueueDatabaseFileName)));
    jobs = HttpJobs::create(database, sender);
    runUntilComplete(jobs->initialize());
  }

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
  EXPECT_EQ(job.url, backend.baseUrl() + "/rest/v1/tasks?on_conflict=id&id=eq.t1");
  EXPECT_EQ(job.body, R"({"id":"t1","title":"Write"})");
  EXPECT_EQ(job.encoding, "utf-8");
  EXPECT_EQ(job.attempts, 1);
  EXPECT_EQ(job.createdAt, nowMillis());
  // The header names stay (the sender refills them); their values never reach the file.
  EXPECT_EQ(job.headers, (HttpHeaders{{"apikey", ""}, {"Authorization", ""}, {"Content-Type", "application/json"},
                                      {"Prefer", "resolution=merge-duplicates,return=representation"}}));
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
      {200, false}, {201, false}, {204, false}, {302, false}, {501, false}, {400, true},
      {401, true},  {403, true},  {404, true},  {405, true},  {408, true},  {409, true},
      {422, true},  {429, true},  {500, true},  {502, true},  {503, true},  {504, true},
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
  const std::string deadUrl = closedServerUrl();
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

TEST_F(HttpJobsTest, JobsThatBackedOffDuringAnOutageAreDueAsSoonAsTheBackendAnswersAgain) {
  const std::string deadUrl = closedServerUrl();
  // Several failed attempts while the network is down put the job into a long back-off.
  HttpRequest offline = post("tasks", R"({"id":"t1"})");
  offline.url = deadUrl + "/rest/v1/tasks";
  send(offline);
  for (int i = 0; i < 6; ++i) retryWhenDue();
  ASSERT_GT(stored().at(0).nextAttemptAt - nowMillis(), 60'000);

  // The first answered send of another request ends the outage for every job that waited for one.
  backend.script({"POST", "/", 201, "[]", -1});
  send(post("sessions", R"({"id":"s1"})"));
  std::vector<HttpJob> left = stored();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].nextAttemptAt, 0);
  EXPECT_EQ(left[0].failures, 0);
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

// The oldest job used to be retried at every tick, so a job the backend always refuses held up every
// later one for good.
TEST_F(HttpJobsTest, AnAlwaysRefusedJobBacksOffSoTheLaterJobsGoOut) {
  backend.script({"POST", "/rest/v1/tasks", 429, R"({"message":"too many requests"})", -1});
  backend.script({"POST", "/rest/v1/sessions", 503, "{}", 1});
  backend.script({"POST", "/rest/v1/blocks", 503, "{}", 1});
  backend.script({"POST", "/", 201, "[]", -1});
  jobs->start();
  const std::int64_t t0 = clock.nowMicros();
  send(post("tasks", R"({"id":"refused"})"));
  send(post("sessions", R"({"id":"later-1"})"));
  send(post("blocks", R"({"id":"later-2"})"));

  for (int elapsed = 5; elapsed <= 7200; elapsed += 5) tick();

  // Both later jobs went through on the ticks between the refused job's attempts.
  EXPECT_EQ(sendTimes("/rest/v1/sessions", t0), (std::vector<std::int64_t>{0, 10}));
  EXPECT_EQ(sendTimes("/rest/v1/blocks", t0), (std::vector<std::int64_t>{0, 20}));
  // The refused job waits twice as long after each refusal, never more than 30 minutes.
  const std::vector<std::int64_t> times = sendTimes("/rest/v1/tasks", t0);
  std::vector<std::int64_t> gaps;
  for (std::size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
  EXPECT_EQ(gaps, (std::vector<std::int64_t>{5, 10, 20, 40, 80, 160, 320, 640, 1280, 1800, 1800}));
  // ...and is never dropped.
  std::vector<HttpJob> left = stored();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].body, R"({"id":"refused"})");
  EXPECT_FALSE(left[0].locked);
  EXPECT_EQ(left[0].failures, static_cast<std::int64_t>(times.size()));
  EXPECT_EQ(left[0].lastStatus, 429);
  EXPECT_EQ(left[0].nextAttemptAt, (t0 / 1000) + (times.back() + 1800) * 1000);
  // A stored job goes out again with the headers it was stored with, credentials left empty.
  EXPECT_EQ(findHeader(sender->sent.back().headers, "Authorization"), "");
}

TEST_F(HttpJobsTest, AJobRefusedAgainAndAgainIsLoggedOncePerStatusWithoutItsContent) {
  testing::LogCapture log;
  backend.script({"POST", "/rest/v1/tasks", 429, R"({"message":"too many requests"})", -1});
  send(post("tasks", R"({"id":"t2","title":"private title"})"));
  struct Stage {
    int status;
    int refusals;
    std::size_t warnings;  // refusal lines logged so far
  };
  const Stage stages[] = {
      {429, 3, 0},  // four in a row with the send above: not yet
      {429, 1, 1},  // the fifth
      {429, 4, 1},
      {503, 6, 1},  // not a refusal of the job itself
      {408, 5, 2},  // another status counts on its own
      {429, 5, 2},  // already logged for this job
  };
  for (const auto& stage : stages) {
    backend.clearScripts();
    backend.script({"POST", "/rest/v1/tasks", stage.status, R"({"message":"refused"})", -1});
    for (int i = 0; i < stage.refusals; ++i) retryWhenDue();
    EXPECT_EQ(log.matching("was refused").size(), stage.warnings) << stage.status;
  }
  const std::vector<std::string> lines = log.matching("was refused");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "[HttpJobs] An upload to table tasks was refused 5 times in a row with status 429; it stays queued "
                      "and is retried with back-off");
  EXPECT_NE(lines[1].find("with status 408"), std::string::npos);
  for (const auto& line : log.lines) {
    EXPECT_EQ(line.find("private title"), std::string::npos) << line;
    EXPECT_EQ(line.find("secret-access-token"), std::string::npos) << line;
    EXPECT_EQ(line.find("on_conflict"), std::string::npos) << line;
  }
  EXPECT_EQ(stored().size(), 1u);
}

TEST_F(HttpJobsTest, ARestartKeepsTheBackOffAndTheLoggedRefusal) {
  backend.script({"POST", "/rest/v1/tasks", 429, "{}", -1});
  testing::LogCapture log;
  send(post("tasks", R"({"id":"t1"})"));
  for (int i = 0; i < 4; ++i) retryWhenDue();
  ASSERT_EQ(log.matching("was refused").size(), 1u);
  const HttpJob before = stored().at(0);
  ASSERT_EQ(before.failures, 5);
  ASSERT_EQ(before.nextAttemptAt, nowMillis() + 80'000);

  restart();
  jobs->start();
  const std::int64_t restartedAt = clock.nowMicros();
  sender->sent.clear();
  sender->sentAtMicros.clear();
  for (int elapsed = 5; elapsed <= 240; elapsed += 5) tick();

  // Not at the first tick after the start, but when the back-off runs out; then twice as long.
  EXPECT_EQ(sendTimes("/rest/v1/tasks", restartedAt), (std::vector<std::int64_t>{80, 240}));
  EXPECT_EQ(log.matching("was refused").size(), 1u);
  EXPECT_EQ(stored().at(0).failures, 7);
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

// An empty queue rests (no timer wakes the loop, the table is not read every 5 s) until a request is
// stored; a refused one is then retried until it goes out, and the queue rests again.
TEST_F(HttpJobsTest, AJobStoredWhileTheEmptyQueueRestsIsStillRetriedUntilItGoesOut) {
  jobs->start();
  tick();  // the start's drain finds nothing
  EXPECT_FALSE(clock.hasTimers());
  EXPECT_TRUE(jobs->isRunning());

  backend.script({"POST", "/rest/v1/tasks", 503, "{}", 2});
  backend.script({"POST", "/", 201, "[]", -1});
  send(post("tasks", R"({"id":"t1"})"));
  ASSERT_EQ(stored().size(), 1u);
  for (int i = 0; i < 6 && !stored().empty(); ++i) tick();
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(backend.requests().size(), 3u);  // its own send, a refused retry, the retry that went out

  tick();
  EXPECT_FALSE(clock.hasTimers());
}

TEST_F(HttpJobsTest, AJobStoredWhileATickReadsTheEmptyTableKeepsTheTicksGoing) {
  backend.script({"POST", "/rest/v1/tasks", 503, "{}", 1});
  backend.script({"POST", "/", 201, "[]", -1});
  jobs->start();
  // The tick's read of the still empty table is queued on the database before the store's write.
  spawn(jobs->tick(), "test");
  send(post("tasks", R"({"id":"t1"})"));
  ASSERT_EQ(stored().size(), 1u);
  for (int i = 0; i < 3 && !stored().empty(); ++i) tick();
  EXPECT_TRUE(stored().empty());
}

TEST_F(HttpJobsTest, InitializeAddsTheNewerColumnsToAnOlderTable) {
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
  EXPECT_EQ(left[0].nextAttemptAt, 0);  // an older job is due at once
  EXPECT_EQ(left[0].failures, 0);
  EXPECT_EQ(left[0].refusedSince, 0);
}

TEST_F(HttpJobsTest, AWriteQueuedByAnOlderBuildStillGoesBeforeTheNewerWritesOfItsRow) {
  exec("DROP TABLE HttpJobs");
  exec(
      "CREATE TABLE HttpJobs (id INTEGER PRIMARY KEY AUTOINCREMENT, attempts INTEGER DEFAULT 1, body TEXT, encoding TEXT, "
      "headers TEXT, locked INTEGER DEFAULT 0, request_method TEXT, updated_at INTEGER DEFAULT 0, url TEXT, "
      "created_at INTEGER DEFAULT 0)");
  exec("INSERT INTO HttpJobs (body, encoding, request_method, url) VALUES ('', 'utf-8', 'DELETE', '" + backend.baseUrl() +
       "/rest/v1/tasks?id=eq.t1')");
  runUntilComplete(jobs->initialize());
  backend.script({"", "/", 204, "", -1});

  HttpResponse response = send(post("tasks", R"({"id":"t1","title":"after the delete"})"));

  EXPECT_EQ(response.status, 501);
  EXPECT_TRUE(backend.requests().empty());
  clock.advance(seconds(5));
  runUntilComplete(jobs->tick());
  runUntilComplete(jobs->tick());
  ASSERT_EQ(sender->sent.size(), 2u);
  EXPECT_EQ(sender->sent[0].method, "DELETE");
  EXPECT_EQ(sender->sent[1].method, "POST");
}

// Each job used to back off on its own, so an older write of a row could land after a newer one; and a
// repeat of an older write merged into its old job, ahead of the writes that followed it.
TEST_F(HttpJobsTest, WritesOfOneRowGoOutInTheOrderTheyWereMade) {
  backend.script({"POST", "/rest/v1/tasks", 503, "{}", 1});
  backend.script({"POST", "/", 201, "[]", -1});
  jobs->start();
  // Parts of the row: neither sets every column of the other.
  const std::string first = R"({"id":"r","title":"first"})";
  const std::string second = R"({"id":"r","done":true})";

  EXPECT_EQ(send(post("tasks", first)).status, 503);
  const HttpResponse held = send(post("tasks", second));
  send(post("tasks", first));  // the first value again, after the second: it replaces the first job
  const HttpResponse otherRow = send(post("tasks", R"({"id":"s"})"));

  EXPECT_EQ(held.status, 501);
  EXPECT_EQ(held.body, "held in the upload queue");
  EXPECT_EQ(otherRow.status, 201);  // another row does not wait
  for (int elapsed = 5; elapsed <= 60; elapsed += 5) tick();

  std::vector<std::string> rowBodies;
  for (const auto& request : sender->sent)
    if (request.url.find("id=eq.r") != std::string::npos) rowBodies.push_back(request.body);
  EXPECT_EQ(rowBodies, (std::vector<std::string>{first, second, first}));
  EXPECT_TRUE(stored().empty());
}

// Every 4xx but a few is a retry status, so an older write the backend always refuses used to hold every
// later write of its row for good. A whole-row write replaces it; it waits only for a send in progress.
TEST_F(HttpJobsTest, AnOlderWriteRefusedForEverDoesNotHoldUpANewerWholeRowWrite) {
  struct Case {
    const char* row;
    bool newerDeletes;
    bool olderBeingSent;  // the newer write is made while the older one's send is under way
  };
  const Case cases[] = {{"u1", false, false}, {"u2", true, false}, {"u3", false, true}, {"u4", true, true}};
  jobs->start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    backend.clearScripts();
    backend.script({"POST", "/rest/v1/tasks", 409, R"({"message":"violates check constraint"})", 1});
    backend.script({"", "/", 201, "[]", -1});
    sender->sent.clear();
    const std::string row = c.row;
    const std::string older = R"({"id":")" + row + R"(","title":"refused"})";
    const HttpRequest newer = c.newerDeletes ? remove("tasks", row) : upsert("tasks", R"({"id":")" + row + R"(","title":"kept"})");

    std::optional<HttpResponse> newerAnswer;
    bool made = false;
    if (c.olderBeingSent) {
      sender->before = [&]() -> Task<void> {
        if (made) co_return;
        made = true;
        newerAnswer = co_await jobs->send(newer);
      };
    }
    EXPECT_EQ(send(upsert("tasks", older)).status, 409);
    sender->before = nullptr;
    if (c.olderBeingSent) {
      ASSERT_TRUE(newerAnswer);
      EXPECT_EQ(newerAnswer->body, "held in the upload queue");  // not past a send in progress
      tick();
    } else {
      newerAnswer = send(newer);
    }
    for (int elapsed = 5; elapsed <= 120; elapsed += 5) tick();

    std::vector<std::string> rowSends;
    for (const auto& request : sender->sent)
      if (request.url.find("id=eq." + row) != std::string::npos) rowSends.push_back(request.method + " " + request.body);
    EXPECT_EQ(rowSends, (std::vector<std::string>{"POST " + older, newer.method + " " + newer.body}));
    if (!c.olderBeingSent) EXPECT_EQ(newerAnswer->status, 201);
    EXPECT_TRUE(stored().empty());
  }
}

// A request without a row is never replaced: each goes out.
TEST_F(HttpJobsTest, WritesNamingNoRowAreNeverCollapsed) {
  backend.script({"POST", "/rest/v1/rpc/", 409, "{}", 1});
  jobs->start();
  backend.script({"", "/", 201, "[]", -1});
  HttpRequest first = upsert("rpc/log_event", R"({"n":1})");
  HttpRequest second = upsert("rpc/log_event", R"({"n":2})");
  EXPECT_EQ(send(first).status, 409);
  EXPECT_EQ(send(second).status, 201);
  for (int elapsed = 5; elapsed <= 60; elapsed += 5) tick();
  std::vector<std::string> bodies;
  for (const auto& request : sender->sent) bodies.push_back(request.body);
  EXPECT_EQ(bodies, (std::vector<std::string>{R"({"n":1})", R"({"n":2})", R"({"n":1})"}));
  EXPECT_TRUE(stored().empty());
}

TEST_F(HttpJobsTest, AJobGoesOutOnlyWhileTheUserItWasQueuedForIsSignedIn) {
  std::optional<std::string> signedIn = "ann";
  HttpJobs::Options options;
  options.currentUser = [&signedIn] { return signedIn; };
  jobs = HttpJobs::create(database, sender, options);
  runUntilComplete(jobs->initialize());
  backend.script({"POST", "/rest/v1/tasks", 503, "{}", 1});
  backend.script({"POST", "/", 201, "[]", -1});
  send(post("tasks", R"({"id":"a"})"));
  ASSERT_EQ(stored().at(0).owner, "ann");

  struct Case {
    std::optional<std::string> user;
    bool sent;
  };
  const Case cases[] = {{std::nullopt, false}, {"bob", false}, {"ann", true}};
  for (const auto& c : cases) {
    signedIn = c.user;
    sender->sent.clear();
    clock.advance(seconds(60));
    runUntilComplete(jobs->tick());
    EXPECT_EQ(sender->sent.size(), c.sent ? 1u : 0u) << c.user.value_or("nobody");
  }
  EXPECT_TRUE(stored().empty());

  // Signed out, a new write is kept for later rather than sent with the client key alone.
  signedIn = std::nullopt;
  sender->sent.clear();
  EXPECT_EQ(send(post("tasks", R"({"id":"b"})")).status, 501);
  EXPECT_TRUE(sender->sent.empty());
  EXPECT_EQ(stored().size(), 1u);
}

// A job queued after a session ended without a sign-out (an expiry) used to be queued for nobody, and
// then went out under whoever signed in next.
TEST_F(HttpJobsTest, AJobQueuedAfterAUsersSessionEndedNeverGoesOutAsAnotherUser) {
  std::optional<std::string> signedIn = "ann";
  HttpJobs::Options options;
  options.currentUser = [&signedIn] { return signedIn; };
  jobs = HttpJobs::create(database, sender, options);
  runUntilComplete(jobs->initialize());
  backend.script({"", "/", 201, "[]", -1});
  runUntilComplete(jobs->tick());  // ann's session is seen
  signedIn = std::nullopt;         // ...and ends
  EXPECT_EQ(send(post("tasks", R"({"id":"late"})")).status, 501);
  ASSERT_EQ(stored().at(0).owner, "ann");

  for (const char* user : {"bob", "ann"}) {
    signedIn = user;
    sender->sent.clear();
    clock.advance(seconds(60));
    runUntilComplete(jobs->tick());
    EXPECT_EQ(sender->sent.size(), std::string(user) == "ann" ? 1u : 0u) << user;
  }
  EXPECT_TRUE(stored().empty());
}

// Every upsert that merges duplicates was taken for a whole-row write, so a write of a few columns of
// the preferences row deleted the queued writes of its other columns, and offline only the last part of
// the row reached the backend.
TEST_F(HttpJobsTest, AWriteReplacesAnOlderWriteOfItsRowOnlyWhenItSetsEveryColumnOfIt) {
  struct Case {
    const char* name;
    std::string older;  // a task row's body; empty: a DELETE
    std::string newer;
    bool olderBeingSent;  // the newer write is made while the older one's send is under way
    bool olderGoesAgain;  // else the newer one replaced it
  };
  const Case cases[] = {
      {"other columns", R"({"id":"%","title":"a"})", R"({"id":"%","done":true})", false, true},
      {"some of its columns", R"({"id":"%","title":"a","done":false})", R"({"id":"%","title":"b"})", false, true},
      {"every column and more", R"({"id":"%","title":"a"})", R"({"id":"%","title":"b","done":true})", false, false},
      {"a delete", R"({"id":"%","title":"a"})", "", false, false},
      {"a write after a delete", "", R"({"id":"%","title":"b"})", false, true},
      {"other columns, during its send", R"({"id":"%","title":"a"})", R"({"id":"%","done":true})", true, true},
      {"every column, during its send", R"({"id":"%","title":"a"})", R"({"id":"%","title":"b"})", true, false},
  };
  jobs->start();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string row = "row" + std::to_string(++n);
    auto request = [&](std::string body) {
      if (body.empty()) return remove("tasks", row);
      body.replace(body.find('%'), 1, row);
      return post("tasks", body);
    };
    const HttpRequest older = request(c.older);
    const HttpRequest newer = request(c.newer);
    backend.clearScripts();
    backend.script({"", "/rest/v1/tasks", 503, "{}", 1});
    backend.script({"", "/", 201, "[]", -1});
    sender->sent.clear();
    bool made = false;
    if (c.olderBeingSent)
      sender->before = [&]() -> Task<void> {
        if (made) co_return;
        made = true;
        co_await jobs->send(newer);
      };
    EXPECT_EQ(send(older).status, 503);
    sender->before = nullptr;
    // Waiting behind the older write, or in its place at once.
    if (!c.olderBeingSent) EXPECT_EQ(send(newer).status, c.olderGoesAgain ? 501 : 201);
    for (int elapsed = 5; elapsed <= 120; elapsed += 5) tick();

    std::vector<std::string> rowSends;
    for (const auto& sent : sender->sent)
      if (sent.url.find("id=eq." + row) != std::string::npos) rowSends.push_back(sent.method + " " + sent.body);
    const std::string olderSend = older.method + " " + older.body;
    std::vector<std::string> want = {olderSend};
    if (c.olderGoesAgain) want.push_back(olderSend);
    want.push_back(newer.method + " " + newer.body);
    EXPECT_EQ(rowSends, want);
    EXPECT_TRUE(stored().empty());
  }
}

// A job queued by an older build has no known user, so the signed-in user's newer write of its row never
// replaced it, and waited behind it for good when the backend kept refusing it.
TEST_F(HttpJobsTest, AJobOfAnUnknownUserIsReplacedByTheSignedInUsersWriteOfItsRow) {
  std::optional<std::string> signedIn = "ann";
  HttpJobs::Options options;
  options.currentUser = [&signedIn] { return signedIn; };
  jobs = HttpJobs::create(database, sender, options);
  struct Case {
    const char* owner;
    bool replaced;
  };
  const Case cases[] = {{"", true}, {"ann", true}, {"bob", false}};
  backend.script({"", "/", 201, "[]", -1});
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("queued for '") + c.owner + "'");
    const std::string row = "old" + std::to_string(++n);
    // As an older build left it: no owner, no row worked out.
    exec("INSERT INTO HttpJobs (body, encoding, headers, request_method, url, created_at, next_attempt_at, failures, "
         "last_status, owner, record_key) VALUES ('{\"id\":\"" + row + "\",\"title\":\"refused\"}', 'utf-8', '{}', 'POST', '" +
         backend.baseUrl() + "/rest/v1/tasks?on_conflict=id&id=eq." + row + "', 0, " + std::to_string(nowMillis() + 3'600'000) +
         ", 9, 409, '" + c.owner + "', NULL)");
    runUntilComplete(jobs->initialize());

    send(post("tasks", R"({"id":")" + row + R"(","title":"kept"})"));

    std::vector<std::string> left;
    for (const auto& job : stored())
      if (job.url.find("id=eq." + row) != std::string::npos) left.push_back(job.body);
    std::vector<std::string> want;
    if (!c.replaced) want = {R"({"id":")" + row + R"(","title":"refused"})", R"({"id":")" + row + R"(","title":"kept"})"};
    EXPECT_EQ(left, want);
  }
}

// A job the backend refuses for good was retried every 30 minutes for ever, and the later writes of its
// record waited behind it.
TEST_F(HttpJobsTest, AJobRefusedForGoodIsSetAsideKeptWholeAndTheLaterWritesOfItsRecordGoOn) {
  struct Case {
    int status;
    bool setAside;  // after a day of refusals; else it stays queued
  };
  const Case cases[] = {{400, true}, {403, true}, {404, true}, {409, true}, {422, true},
                        {401, false}, {408, false}, {429, false}, {503, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    testing::LogCapture log;
    sender->sent.clear();
    sender->sentAtMicros.clear();
    const std::string row = "r" + std::to_string(c.status);
    const std::string older = R"({"id":")" + row + R"(","title":"private title"})";
    const std::string newer = R"({"id":")" + row + R"(","done":true})";
    backend.clearScripts();
    backend.script({"POST", "/rest/v1/tasks", c.status, R"({"message":"refused"})", -1});
    const std::int64_t t0 = clock.nowMicros();
    EXPECT_EQ(send(post("tasks", older)).status, c.status);
    send(post("tasks", newer));  // sets other columns: it waits behind the older write
    const std::int64_t dayAndAHalfHour = t0 + std::chrono::microseconds(std::chrono::minutes(24 * 60 + 30)).count();
    runTicksUntil(dayAndAHalfHour);
    if (c.setAside) {
      // The backend takes the newer write now: it lands at its next attempt.
      backend.clearScripts();
      backend.script({"", "/", 201, "[]", -1});
      runTicksUntil(dayAndAHalfHour + std::chrono::microseconds(std::chrono::minutes(31)).count());
    }

    std::vector<std::string> queued;
    for (const auto& job : stored()) queued.push_back(job.body);
    auto aside = runUntilComplete(onDatabase(database, [](sqlite::Connection& c) {
      std::vector<std::string> out;
      for (const auto& r : c.query("SELECT body, status, refusals, headers FROM HttpJobsSetAside ORDER BY id"))
        out.push_back(r.getText("body").value_or("") + " " + std::to_string(r.getInt("status").value_or(0)) + " " +
                      std::to_string(r.getInt("refusals").value_or(0)) + " " + r.getText("headers").value_or(""));
      return out;
    }));
    const std::vector<std::string> lines = log.matching("set aside");
    std::vector<std::int64_t> olderSends;  // seconds after t0
    std::vector<std::int64_t> newerSends;
    for (std::size_t i = 0; i < sender->sent.size(); ++i)
      (sender->sent[i].body == older ? olderSends : newerSends).push_back((sender->sentAtMicros[i] - t0) / 1'000'000);
    if (c.setAside) {
      // Retried all day at least every half hour, and set aside at the first refusal a day after the first.
      ASSERT_GE(olderSends.size(), 5u);
      for (std::size_t i = 1; i < olderSends.size(); ++i) EXPECT_LE(olderSends[i] - olderSends[i - 1], 1800);
      EXPECT_GE(olderSends.back(), 24 * 3600);
      EXPECT_LT(olderSends[olderSends.size() - 2], 24 * 3600);
      const std::string refusals = std::to_string(olderSends.size());
      EXPECT_TRUE(queued.empty());
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_EQ(aside[0], older + " " + std::to_string(c.status) + " " + refusals +
                              R"( {"apikey":"","Authorization":"","Content-Type":"application/json","Prefer":"resolution=merge-duplicates,return=representation"})");
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], "[HttpJobs] An upload to table tasks was refused " + refusals + " times in a row with status " +
                              std::to_string(c.status) + "; it is set aside in HttpJobsSetAside and no longer sent");
      // Until then the later write waited behind it.
      ASSERT_FALSE(newerSends.empty());
      EXPECT_GE(newerSends.front(), olderSends.back());
    } else {
      EXPECT_TRUE(newerSends.empty());
      EXPECT_EQ(queued, (std::vector<std::string>{older, newer}));
      EXPECT_TRUE(aside.empty());
      EXPECT_TRUE(lines.empty());
    }
    for (const auto& line : log.lines) EXPECT_EQ(line.find("private title"), std::string::npos) << line;
    runUntilComplete(jobs->deleteAllJobs());
  }
}

// The backend refuses a row whose parent has not landed yet (409) or while its schema cache is stale
// after a migration (400, 404): such a row was set aside within a minute and never sent again. Then the
// day was counted on the wall clock, so a child row refused once on Friday was set aside soon after
// Monday's wake, its parent still backing off: only the time in which the job was tried counts. A gap
// too long to be back-off counted nothing at all, so a job whose tries were seldom that close never
// counted a day: such a gap counts as the longest back-off's gap.
TEST_F(HttpJobsTest, ARefusedJobIsSetAsideOnlyAfterADayOfRefusalsInARow) {
  constexpr std::int64_t kHour = 3600;
  constexpr int kIdle = 0;        // time passes and nothing is sent (closed, signed out, the clock stepped forward)
  constexpr int kRestart = -1;    // the queue is closed and opened again
  constexpr int kClockBack = -2;  // the clock is set back, and the same write made again goes out at once
  constexpr int kOlderBuild = -3;  // the run so far was an older build's: its file has only the run's start
  // An older build ran the queue this long and began a new run of the same status, leaving what only
  // newer builds write as it was.
  constexpr int kOlderBuildNewRun = -4;
  struct Step {
    int status;            // the answer to every send of the step
    std::int64_t seconds;  // how long it answers so: the step sends once and then whenever the job is due
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    bool setAside;
  };
  const Case cases[] = {
      {"409 five times in 75 s", {{409, 75}}, false},
      {"409 for 23 h", {{409, 23 * kHour}}, false},
      {"409 for 25 h", {{409, 25 * kHour}}, true},
      {"400 for 25 h", {{400, 25 * kHour}}, true},
      {"404 for 25 h", {{404, 25 * kHour}}, true},
      {"422 for a minute", {{422, 60}}, false},
      {"422 for 25 h", {{422, 25 * kHour}}, true},
      {"429 for 25 h", {{429, 25 * kHour}}, false},
      {"409 for 20 h, a 503, 409 for 20 h", {{409, 20 * kHour}, {503, 0}, {409, 20 * kHour}}, false},
      {"409 for 20 h, a 201, 409 for 20 h", {{409, 20 * kHour}, {201, 0}, {409, 20 * kHour}}, false},
      {"409 for 20 h, 404 for 20 h", {{409, 20 * kHour}, {404, 20 * kHour}}, false},
      {"409 for 20 h, a restart, 409 for 5 h", {{409, 20 * kHour}, {kRestart, 0}, {409, 5 * kHour}}, true},
      {"409 once, a day unsent, 3 more", {{409, 0}, {kIdle, 25 * kHour}, {409, 30}}, false},
      {"409 once, a day unsent, 4 more", {{409, 0}, {kIdle, 25 * kHour}, {409, 70}}, false},
      {"409 once, a day unsent, 409 for 25 h", {{409, 0}, {kIdle, 25 * kHour}, {409, 25 * kHour}}, true},
      // A night closed counts as an hour of tries (no more), so the third day's tries end the run.
      {"409 8 h a day, nights closed, two days", {{409, 8 * kHour}, {kIdle, 16 * kHour}, {409, 8 * kHour}}, false},
      {"409 8 h a day, nights closed, three days",
       {{409, 8 * kHour}, {kIdle, 16 * kHour}, {409, 8 * kHour}, {kIdle, 16 * kHour}, {409, 8 * kHour}},
       true},
      {"409 for 20 h, the clock 5 h forward, 409 for 3 h", {{409, 20 * kHour}, {kIdle, 5 * kHour}, {409, 3 * kHour}}, false},
      {"409 for 20 h, the clock 3 h back, 409 for 5 h", {{409, 20 * kHour}, {kClockBack, 3 * kHour}, {409, 5 * kHour}}, true},
      {"409 for 20 h by an older build, 409 for 20 h", {{409, 20 * kHour}, {kOlderBuild, 0}, {409, 20 * kHour}}, false},
      {"409 for 20 h by an older build, 409 for 25 h", {{409, 20 * kHour}, {kOlderBuild, 0}, {409, 25 * kHour}}, true},
      {"409 for 20 h, an older build's new run, 409 for 20 h",
       {{409, 20 * kHour}, {kOlderBuildNewRun, kHour}, {409, 20 * kHour}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HttpRequest request = post("tasks", R"({"id":"t1","title":"a"})");
    for (const Step& step : c.steps) {
      if (step.status == kRestart) {
        restart();
        continue;
      }
      if (step.status == kIdle) {
        clock.setNowMicros(clock.nowMicros() + step.seconds * 1'000'000);
        continue;
      }
      if (step.status == kClockBack) {
        clock.setNowMicros(clock.nowMicros() - step.seconds * 1'000'000);
        send(request);  // answered as in the step before
        continue;
      }
      if (step.status == kOlderBuild) {
        exec("ALTER TABLE HttpJobs DROP COLUMN refused_for");
        exec("ALTER TABLE HttpJobs DROP COLUMN refused_at");
        restart();
        continue;
      }
      if (step.status == kOlderBuildNewRun) {
        clock.setNowMicros(clock.nowMicros() + step.seconds * 1'000'000);
        runUntilComplete(onDatabase(database, [now = nowMillis()](sqlite::Connection& c) {
          c.execute("UPDATE HttpJobs SET refused_since = ?, refusals = 1, next_attempt_at = ?", {now, now + 5'000});
        }));
        continue;
      }
      backend.clearScripts();
      backend.script({"POST", "/rest/v1/tasks", step.status, R"({"message":"refused"})", -1});
      if (stored().empty()) {
        send(request);
      } else {
        retryWhenDue();
      }
      const std::int64_t end = nowMillis() + step.seconds * 1000;
      while (!stored().empty() && stored().at(0).nextAttemptAt <= end) retryWhenDue();
    }
    EXPECT_EQ(stored().size(), c.setAside ? 0u : 1u);
    EXPECT_EQ(setAsideBodies(), c.setAside ? std::vector<std::string>{request.body} : std::vector<std::string>{});
    runUntilComplete(jobs->deleteAllJobs());
  }
}

// A write held behind an older one was answered like a failed send, and its caller logged a failed sync.
TEST_F(HttpJobsTest, AHeldWriteIsAnsweredAsHeldAndAFailedSendIsNot) {
  backend.script({"POST", "/rest/v1/tasks", 503, "{}", 1});
  const HttpResponse failed = send(post("tasks", R"({"id":"h","title":"a"})"));
  const HttpResponse held = send(post("tasks", R"({"id":"h","done":true})"));
  EXPECT_EQ(failed.status, 503);
  EXPECT_FALSE(failed.header(kHeldForLaterHeader));
  EXPECT_EQ(held.status, 501);
  EXPECT_TRUE(held.header(kHeldForLaterHeader));
  HttpRequest offline = post("tasks", R"({"id":"x"})");
  offline.url = closedServerUrl() + "/rest/v1/tasks";
  EXPECT_FALSE(send(offline).header(kHeldForLaterHeader));
}

// Whoever follows what goes up hears of every send, of a job sent at once as of one that waited: a
// follower that heard only the waiting ones missed the rows a start uploads at once.
TEST_F(HttpJobsTest, EverySendIsReportedAtOnceOrAfterWaitingSayingWhetherItWentThrough) {
  std::vector<std::string> reported;
  auto following = jobs->sends().listen([&reported](const HttpJobs::Send& send) {
    reported.push_back(send.job.body + (send.delivered ? " delivered" : " kept"));
  });
  backend.script({"POST", "/rest/v1/tasks", 201, "[]", 1});
  backend.script({"POST", "/rest/v1/tasks", 503, "{}", 2});
  backend.script({"POST", "/rest/v1/tasks", 201, "[]", 1});
  send(post("tasks", R"({"id":"now"})"));
  send(post("tasks", R"({"id":"later"})"));
  EXPECT_EQ(reported, (std::vector<std::string>{R"({"id":"now"} delivered)", R"({"id":"later"} kept)"}));

  clock.advance(seconds(5));
  runUntilComplete(jobs->tick());  // refused again
  retryWhenDue();
  EXPECT_EQ(reported, (std::vector<std::string>{R"({"id":"now"} delivered)", R"({"id":"later"} kept)",
                                                R"({"id":"later"} kept)", R"({"id":"later"} delivered)"}));
  EXPECT_TRUE(stored().empty());
}

TEST_F(HttpJobsTest, AWriteWaitsForItsTableOnlyWhileItIsNotBeingSent) {
  backend.script({"POST", "/rest/v1/hourly_category_aggregates", 503, "{}", 1});
  send(post("hourly_category_aggregates", R"({"id":"b"})"));
  EXPECT_TRUE(runUntilComplete(jobs->waitsToWrite({"tasks", "hourly_category_aggregates"})));
  EXPECT_FALSE(runUntilComplete(jobs->waitsToWrite({"tasks", "hourly_category"})));

  runUntilComplete(jobs->deleteAllJobs());
  bool waitedDuringTheSend = true;
  sender->before = [queue = jobs.get(), out = &waitedDuringTheSend] { return waitsForTasks(queue, out); };
  send(post("tasks", R"({"id":"t"})"));
  EXPECT_FALSE(waitedDuringTheSend);
}

}  // namespace
}  // namespace tovra
