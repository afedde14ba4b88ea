// The tracking loop on virtual time: a stand-in runner answers "getActiveWindow" with whatever window the
// test puts in front; sessions, requests and blocks land in a real records database of a repository
// signed in against the development backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/spawn.h"
#include "app/core/async/yield_to_loop.h"
#include "app/core/ids/uuid.h"
#include "app/models/categorization_request.h"
#include "app/models/hourly_app_aggregate.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/models/project.h"
#include "app/models/project_assignment_rule.h"
#include "app/platform/channels/window_channel_client.h"
#include "app/services/aggregation/aggregation_service.h"
#include "app/services/auth/supabase_service.h"
#include "app/services/tracking/open_session_repair.h"
#include "app/services/tracking/session_heartbeat.h"
#include "app/services/tracking/session_reclassifier.h"
#include "app/services/tracking/tracking_service.h"
#include "app/store/local_record_store.h"
#include "engine/method_channel.h"
#include "tests/store/app_repository_fixture.h"
#include "tests/support/database_gate.h"

namespace tovra {
namespace {

using models::AppSession;
using models::CategorizationRequest;
using models::Category;
using models::HourlyAppAggregate;
using models::HourlyCategoryAggregate;
using models::Project;
using models::ProjectAssignmentRule;
using models::TrackingRule;
using models::WindowInfo;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::settle;

constexpr std::int64_t kWriting = 3;
constexpr std::int64_t kCoding = 1;
constexpr std::int64_t kMiscellaneous = 9;
constexpr std::int64_t kDoNotTrack = 10;

// The runner's side of the window channel, answering with the window the test put in front.
class FakeRunner {
 public:
  explicit FakeRunner(std::shared_ptr<BinaryMessenger> messenger)
      : _channel(std::move(messenger), WindowChannelClient::kChannelName) {
    _channel.set_method_call_handler([this](const MethodCall& call, MethodResponder responder) {
      if (call.method_name != "getActiveWindow") return responder.success();
      ++samples;
      if (failWith) return responder.error(*failWith, "Could not open X display");
      if (!front) return responder.success();
      EncodableMap reply{{"title", front->windowTitle}, {"appName", front->appName}, {"bundleId", "Unknown"}};
      if (front->url) reply.set("url", *front->url);
      responder.success(reply);
    });
  }

  std::optional<WindowInfo> front;
  std::optional<std::string> failWith;
  int samples = 0;

 private:
  MethodChannel _channel;
};

class TrackingServiceTest : public testing::RepositoryTest {
 public:
  TrackingServiceTest() {
    clock.setNowMicros(t0.microsecondsSinceEpoch());
    configure();
    userId = signUp();
    categories = runUntilComplete(repository().get<Category>(ReadPolicy::awaitRemote));
    service = newService();
  }
  ~TrackingServiceTest() override {
    if (service) service->dispose();
    settle();
    service.reset();
  }

  std::shared_ptr<TrackingService> newService() {
    return std::make_shared<TrackingService>(AppRepository::sharedInstance(), *preferences,
                                             std::make_shared<WindowChannelClient>(messenger),
                                             SupabaseService(AppRepository::backendClient()), aggregation);
  }

  void show(std::string app, std::string title, std::optional<std::string> url = std::nullopt) {
    runner.front = WindowInfo{std::move(app), std::move(title), std::move(url)};
  }

  void start() { runUntilComplete(service->start()); }
  void stop() { runUntilComplete(service->stop()); }
  // Starts without waiting; `sampling` receives what the start reports when it is done.
  void spawnStart(std::shared_ptr<std::optional<bool>> sampling = std::make_shared<std::optional<bool>>()) {
    auto run = [](std::shared_ptr<TrackingService> tracker, std::shared_ptr<std::optional<bool>> out) -> Task<void> {
      *out = co_await tracker->start();
    };
    spawn(run(service, std::move(sampling)), "test");
  }
  void spawnStop() { spawn(service->stop(), "test"); }
  // A new service in place of the current one, as after a restart of tracking's owner.
  void replaceService() {
    auto fresh = newService();
    std::swap(service, fresh);
    if (fresh) fresh->dispose();
    settle();
  }
  std::shared_ptr<sqlite::Database> recordsDatabase() { return repository().localDatabase().database(); }

  // Lets virtual time pass in small steps, finishing the database and HTTP work each timer started
  // before time moves on, so that every sample sees its own time.
  void pass(std::chrono::microseconds duration) {
    const std::int64_t target = clock.nowMicros() + duration.count();
    settle();
    while (clock.nowMicros() < target) {
      clock.advance(std::min<std::chrono::microseconds>(milliseconds(100), std::chrono::microseconds(target - clock.nowMicros())));
      settle();
    }
  }

  // The machine sleeps: time jumps without a sample, then the overdue ticks fire at once.
  void sleepFor(std::chrono::microseconds duration) {
    clock.setNowMicros(clock.nowMicros() + duration.count());
    clock.advance(std::chrono::microseconds(0));
    settle();
  }

  DateTime now() const { return DateTime::fromMicrosecondsSinceEpoch(clock.nowMicros()); }

  std::shared_ptr<const Category> category(std::int64_t id) const {
    for (const auto& c : categories)
      if (c.id == id) return std::make_shared<const Category>(c);
    ADD_FAILURE() << "no category " << id;
    return nullptr;
  }

  void addRule(TrackingRule rule) {
    rule.id = Uuid::v4();
    if (!rule.userId) rule.userId = userId;
    if (rule.category) rule.categoryId = rule.category->id;
    runUntilComplete(repository().upsert(std::move(rule)));
  }

  template <class R>
  std::vector<R> local() {
    return runUntilComplete(repository().get<R>(ReadPolicy::localOnly));
  }

  std::vector<AppSession> sessions() {
    auto all = local<AppSession>();
    std::stable_sort(all.begin(), all.end(), [](const AppSession& a, const AppSession& b) { return a.startTime < b.startTime; });
    return all;
  }

  std::optional<AppSession> sessionOf(const std::string& app) {
    for (auto& s : sessions())
      if (s.appName == app) return s;
    return std::nullopt;
  }

  // Counts inserts and updates of session rows from here on.
  void countSessionWrites() {
    auto install = [](sqlite::Connection& c) {
      c.exec(
          "CREATE TEMP TABLE session_writes(n INTEGER);"
          "CREATE TEMP TRIGGER session_inserted AFTER INSERT ON AppSession BEGIN INSERT INTO session_writes VALUES (1); END;"
          "CREATE TEMP TRIGGER session_updated AFTER UPDATE ON AppSession BEGIN INSERT INTO session_writes VALUES (1); END;");
    };
    runUntilComplete(testing::onDatabase(repository().localDatabase().database(), install));
  }
  std::int64_t sessionWrites() {
    auto count = [](sqlite::Connection& c) { return c.queryOne("SELECT COUNT(*) AS n FROM session_writes")->getInt("n").value_or(-1); };
    return runUntilComplete(testing::onDatabase(repository().localDatabase().database(), count));
  }

  static std::int64_t categoryIdOf(const HourlyCategoryAggregate& row) {
    if (row.categoryId) return *row.categoryId;
    return row.category && row.category->id ? *row.category->id : -1;
  }

  int logCount(const std::string& text) const {
    return static_cast<int>(std::count_if(log.lines.begin(), log.lines.end(),
                                          [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  }

  testing::ScopedTimeZone tz{"Europe/Berlin"};
  const DateTime t0 = DateTime::local(2026, 3, 5, 9, 0);
  testing::LogCapture log;
  std::shared_ptr<BinaryMessenger> messenger = std::make_shared<BinaryMessenger>();
  FakeRunner runner{messenger};
  std::string userId;
  std::vector<Category> categories;
  AggregationService aggregation;  // the run's rebuild state, as the graph holds it
  std::shared_ptr<TrackingService> service;
};

TEST_F(TrackingServiceTest, TheSameWindowIsWrittenOnceAndASwitchEndsItsSessionAndBuildsItsBlocks) {
  addRule({.appName = "Quillwright", .category = category(kWriting)});
  countSessionWrites();
  show("Quillwright", "draft.md");
  start();
  pass(seconds(5));
  EXPECT_EQ(runner.samples, 2);
  EXPECT_EQ(sessionWrites(), 1);
  auto running = sessions();
  ASSERT_EQ(running.size(), 1u);
  EXPECT_EQ(running[0].startTime, t0);
  EXPECT_FALSE(running[0].endTime);
  EXPECT_FALSE(running[0].durationSeconds);
  EXPECT_EQ(running[0].userId, userId);
  ASSERT_TRUE(running[0].category);
  EXPECT_EQ(running[0].category->id, kWriting);

  show("Ledgerly", "budget.ods");
  pass(seconds(5));
  EXPECT_EQ(sessionWrites(), 3);  // the end of the first, the start of the second
  auto all = sessions();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, running[0].id);
  EXPECT_EQ(all[0].endTime, t0 + seconds(10));
  EXPECT_EQ(all[0].durationSeconds, 10);
  EXPECT_EQ(all[1].appName, "Ledgerly");
  EXPECT_EQ(all[1].startTime, t0 + seconds(10));
  EXPECT_EQ(all[1].category->id, kMiscellaneous);  // no rule: the default category
  EXPECT_FALSE(all[1].endTime);

  // The ended session's day was rebuilt: its 10 seconds sit in the running 09:00 block.
  auto blocks = local<HourlyCategoryAggregate>();
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].hour.toIso8601String(), "2026-03-05T08:00:00.000Z");
  EXPECT_EQ(blocks[0].durationSeconds, 10);
  EXPECT_EQ(categoryIdOf(blocks[0]), kWriting);
}

TEST_F(TrackingServiceTest, ANewTitleRewritesTheRunningSessionUnderItsIdAndStart) {
  addRule({.urlDomain = "gitlab.com", .category = category(kCoding)});
  show("Firefox", "github.com - Pull requests");
  start();
  countSessionWrites();
  show("Firefox", "gitlab.com - Merge requests");
  pass(seconds(5));

  auto all = sessions();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].startTime, t0);
  EXPECT_EQ(all[0].windowTitle, "gitlab.com | gitlab.com - Merge requests");
  EXPECT_EQ(all[0].category->id, kCoding);
  EXPECT_FALSE(all[0].endTime);
  EXPECT_EQ(sessionWrites(), 1);
  const auto id = all[0].id;

  // A changed address under the same title writes nothing.
  show("Firefox", "gitlab.com - Merge requests", "https://gitlab.com/other");
  pass(seconds(5));
  EXPECT_EQ(sessionWrites(), 1);
  EXPECT_EQ(sessions().at(0).id, id);
}

TEST_F(TrackingServiceTest, ASessionEndsAtItsLastSampleWhenTheMachineSleptLongerThanTwoMinutes) {
  struct Case {
    seconds gap;
    seconds expectedAfterLastSample;  // where the ended session ends, from its last sample
  };
  const Case cases[] = {{seconds(180), seconds(0)}, {seconds(60), seconds(60)}};
  const char* apps[] = {"Quillwright", "Ledgerly", "Quillwright"};

  show(apps[0], "a");
  start();
  int index = 0;
  for (const Case& c : cases) {
    pass(seconds(20));
    const DateTime lastSample = now();
    const DateTime started = sessionOf(apps[index])->startTime;
    show(apps[index + 1], "b");
    sleepFor(c.gap);

    auto all = sessions();
    const AppSession& ended = all.at(index);
    EXPECT_EQ(ended.appName, apps[index]);
    EXPECT_EQ(ended.endTime, lastSample + c.expectedAfterLastSample) << c.gap.count();
    EXPECT_EQ(ended.durationSeconds, (lastSample + c.expectedAfterLastSample - started).count() / 1'000'000);
    ASSERT_EQ(all.size(), static_cast<std::size_t>(index + 2));
    EXPECT_EQ(all.back().startTime, lastSample + c.gap) << "the next session starts at the switch";
    ++index;
  }
}

TEST_F(TrackingServiceTest, DurationsAreWholeSecondsCutTowardZero) {
  show("Quillwright", "draft.md");
  start();
  pass(seconds(55));
  clock.setNowMicros((t0 + milliseconds(59'900)).microsecondsSinceEpoch());
  stop();
  auto all = sessions();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].endTime, t0 + milliseconds(59'900));
  EXPECT_EQ(all[0].durationSeconds, 59);
}

TEST_F(TrackingServiceTest, ExcludedAndPrivateWindowsAreNeverRecordedAndEndTheRunningSession) {
  preferences->setStringList(TrackingService::kExcludedAppsKey, {"pass", ""});
  preferences->setStringList(TrackingService::kExcludedDomainsKey, {"bank.com", " "});
  struct Case {
    WindowInfo window;
    bool recorded;
  };
  const Case cases[] = {
      {{"Firefox", "Secret plans - INCOGNITO"}, false},
      {{"Chromium Browser", "New tab - Private Browsing"}, false},
      {{"KeePassXC", "vault.kdbx"}, false},  // "pass" is contained, in another letter case
      {{"Text Editor", "notes.txt"}, true},  // the empty entry excludes nothing
      {{"Firefox", "Login", "https://online.bank.com/login"}, false},
      {{"Firefox", "Home", "https://www.bank.com:443/"}, false},
      {{"Firefox", "Offers", "https://mybank.com/offers"}, true},  // a shared ending is not a subdomain
      {{"LockApp", "Locked"}, false},
  };
  show("Terminal", "base 0");
  start();
  int i = 0;
  for (const Case& c : cases) {
    runner.front = c.window;
    pass(seconds(5));
    show("Terminal", "base " + std::to_string(++i));
    pass(seconds(5));
  }
  pass(seconds(5));
  stop();

  auto all = sessions();
  for (const Case& c : cases) {
    const bool found = std::any_of(all.begin(), all.end(), [&](const AppSession& s) {
      return s.appName == c.window.appName && s.windowTitle.value_or("").ends_with(c.window.windowTitle);
    });
    EXPECT_EQ(found, c.recorded) << c.window.toString();
  }
  // Every base session ended when the next window came to the front, recorded or not.
  for (const AppSession& s : all) {
    EXPECT_TRUE(s.endTime) << s.appName << " " << s.windowTitle.value_or("");
    if (s.appName == "Terminal") {
      EXPECT_EQ(s.durationSeconds, 5) << s.windowTitle.value_or("");
    }
  }
}

TEST_F(TrackingServiceTest, DoNotTrackIsNeverStoredEvenWhenTheRulesChangeUnderARunningSession) {
  addRule({.appName = "Vault", .category = category(kDoNotTrack)});
  show("Terminal", "one");
  start();
  show("Vault", "secrets");
  pass(seconds(10));
  show("Terminal", "two");
  pass(seconds(5));
  auto all = sessions();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].endTime, t0 + seconds(5)) << "the first sample of Vault ended the session";
  EXPECT_EQ(all[1].startTime, t0 + seconds(15));
  EXPECT_FALSE(sessionOf("Vault"));

  // Notes starts as an ordinary session, then a rule sends it to Do Not Track while it runs.
  show("Notes", "diary");
  pass(seconds(10));
  ASSERT_TRUE(sessionOf("Notes"));
  addRule({.appName = "Notes", .category = category(kDoNotTrack)});
  runUntilComplete(service->refreshRules());
  EXPECT_FALSE(sessionOf("Notes"));
  pass(seconds(5));  // the next sample excludes it and ends it: it must not come back
  EXPECT_FALSE(sessionOf("Notes"));
  for (const auto& row : local<HourlyAppAggregate>()) EXPECT_NE(row.appName, "Notes");
  EXPECT_FALSE(sessionOf("Vault"));
}

TEST_F(TrackingServiceTest, StartingTwiceMakesOneTimerAndStoppingWhenIdleDoesNothing) {
  show("Quillwright", "draft.md");
  // The second start comes while the first is still building the engines.
  spawnStart();
  spawnStart();
  settle();
  EXPECT_EQ(runner.samples, 1);
  start();
  EXPECT_EQ(runner.samples, 1);
  pass(seconds(10));
  EXPECT_EQ(runner.samples, 3);

  stop();
  pass(seconds(20));
  EXPECT_EQ(runner.samples, 3);
  stop();
  auto all = sessions();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].durationSeconds, 10);
}

TEST_F(TrackingServiceTest, AFailedSampleEndsTheSession) {
  show("Quillwright", "draft.md");
  start();
  pass(seconds(10));
  runner.failWith = "UNAVAILABLE";
  pass(seconds(5));
  EXPECT_EQ(logCount("Error in _pollActiveWindow"), 1);
  auto all = sessions();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].endTime, t0 + seconds(15));

  runner.failWith.reset();
  pass(seconds(5));
  all = sessions();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_NE(all[1].id, all[0].id);
  EXPECT_EQ(all[1].startTime, t0 + seconds(20));
}

TEST_F(TrackingServiceTest, AnUnknownWindowIsRequestedOnceAndWatchedForAtMost23Lookups) {
  show("Obscure Tool", "main");
  start();
  pass(std::chrono::minutes(10));
  EXPECT_EQ(logCount("Polling for new rule remote match (attempt"), 23);
  EXPECT_EQ(logCount("(attempt 23)"), 1);
  EXPECT_EQ(logCount("Categorization request queued for: Obscure Tool"), 1);
  auto requests = local<CategorizationRequest>();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].appName, "Obscure Tool");
  // It reached the backend, which keeps it without a user.
  auto rows = backend.tableRows("categorization_requests");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["id"], *requests[0].id);
}

TEST_F(TrackingServiceTest, TheWatchStopsWithTrackingAndARuleItFindsReclassifies) {
  int rulesUpdated = 0;
  service->setOnRulesUpdated([&] { ++rulesUpdated; });
  show("Obscure Tool", "main");
  start();
  pass(seconds(16));  // three lookups
  EXPECT_EQ(logCount("Polling for new rule remote match (attempt"), 3);
  addRule({.appName = "Obscure Tool", .category = category(kCoding)});
  pass(seconds(5));
  EXPECT_EQ(logCount("New rule found via polling!"), 1);
  EXPECT_EQ(rulesUpdated, 1);
  EXPECT_EQ(sessionOf("Obscure Tool")->category->id, kCoding) << "the stored running session was classified again";
  pass(std::chrono::minutes(1));
  EXPECT_EQ(logCount("Polling for new rule remote match (attempt"), 4);

  show("Other Tool", "x");
  pass(seconds(11));
  const int before = logCount("Polling for new rule remote match (attempt");
  EXPECT_GE(before, 5);
  stop();
  pass(std::chrono::minutes(3));
  EXPECT_EQ(logCount("Polling for new rule remote match (attempt"), before);
}

TEST_F(TrackingServiceTest, RequestIdsAreNameBasedAndCarryTheTitleOnlyUnderCloudSync) {
  // The same name gives the same id on every device.
  EXPECT_EQ(TrackingService::categorizationRequestId("Slack", std::nullopt, std::nullopt),
            "afe5dbea-5522-5d93-a47c-7f8d52db4ab0");

  struct Case {
    DataStoragePreference mode;
    WindowInfo window;
    std::optional<std::string> domain;
    std::optional<std::string> title;
    std::string id;
  };
  const std::string docs = "Docs - example.org";
  const Case cases[] = {
      {DataStoragePreference::cloudSync, {"Firefox", docs, "https://example.org/a"}, "example.org", docs,
       "2700f1de-8e81-5f82-a2a4-d2d49d7df98a"},
      {DataStoragePreference::offlineOnly, {"Firefox", docs, "https://example.org/a"}, "example.org", std::nullopt,
       "9afcf62a-3685-522d-8600-a6c9dacd0bae"},
      {DataStoragePreference::cloudSync, {"Slack", "general"}, std::nullopt, std::nullopt,
       "afe5dbea-5522-5d93-a47c-7f8d52db4ab0"},
      {DataStoragePreference::offlineWithBackup, {"Slack", "general"}, std::nullopt, std::nullopt,
       "afe5dbea-5522-5d93-a47c-7f8d52db4ab0"},
  };
  for (const Case& c : cases) {
    DataPreferences::setCurrent(c.mode);
    EXPECT_EQ(TrackingService::includeWindowTitleInCategorizationRequest(), c.mode == DataStoragePreference::cloudSync);
    auto fresh = newService();  // asked keys live per service
    std::swap(service, fresh);
    if (fresh) fresh->dispose();
    runner.front = c.window;
    start();
    settle();
    auto requests = local<CategorizationRequest>();
    auto found = std::find_if(requests.begin(), requests.end(), [&](const CategorizationRequest& r) { return r.id == c.id; });
    ASSERT_NE(found, requests.end()) << c.window.toString();
    EXPECT_EQ(found->appName, c.window.appName);
    EXPECT_EQ(found->urlDomain, c.domain);
    EXPECT_EQ(found->windowTitle, c.title);
    stop();
  }
}

TEST_F(TrackingServiceTest, TheRunningSessionIsStoredWhenTrackingStopsForAnyReason) {
  struct Case {
    const char* name;
    void (*stopTracking)(TrackingServiceTest&);
    seconds expected;
  };
  const Case cases[] = {
      {"stop after sign-out",
       [](TrackingServiceTest& t) {
         runUntilComplete(AppRepository::backendClient().auth().signOut());
         t.stop();
       },
       seconds(10)},
      {"a sample after sign-out",
       [](TrackingServiceTest& t) {
         runUntilComplete(AppRepository::backendClient().auth().signOut());
         t.pass(seconds(5));
       },
       seconds(15)},
      {"dispose", [](TrackingServiceTest& t) { t.service->dispose(); }, seconds(10)},
  };
  for (const Case& c : cases) {
    if (!AppRepository::backendClient().auth().currentUser())
      runUntilComplete(AppRepository::backendClient().auth().signInWithPassword("ann@example.com", "Secret-123"));
    auto fresh = newService();
    std::swap(service, fresh);
    if (fresh) fresh->dispose();
    settle();

    const std::string app = std::string("Case ") + c.name;
    show(app, "x");
    const DateTime started = now();
    start();
    pass(seconds(10));
    c.stopTracking(*this);
    settle();

    auto session = sessionOf(app);
    ASSERT_TRUE(session) << c.name;
    EXPECT_EQ(session->userId, userId) << c.name;
    EXPECT_EQ(session->endTime, started + c.expected) << c.name;
    EXPECT_EQ(session->durationSeconds, c.expected.count()) << c.name;
    // ... and its time reached the blocks.
    std::int64_t blockSeconds = 0;
    for (const auto& row : local<HourlyAppAggregate>())
      if (row.appName == app) blockSeconds += row.durationSeconds;
    EXPECT_EQ(blockSeconds, c.expected.count()) << c.name;
  }
}

TEST_F(TrackingServiceTest, ReclassifyingKeepsTheOtherClassificationAndSkipsUnchangedSessions) {
  show("Quillwright", "draft.md");
  start();
  pass(seconds(20));
  show("Notes", "diary");
  pass(seconds(20));  // the switch is sampled at 25 s
  stop();

  auto project = runUntilComplete(repository().upsert(Project{.id = Uuid::v4(), .userId = userId, .displayName = "Book", .colorHex = "#112233"}));
  runUntilComplete(repository().upsert(ProjectAssignmentRule{.id = Uuid::v4(), .userId = userId, .appName = "Quillwright",
                                                             .project = std::make_shared<const Project>(project)}));
  runUntilComplete(service->initEngine());
  runUntilComplete(service->recalculateProjects());
  EXPECT_EQ(sessionOf("Quillwright")->projectId, project.id);

  addRule({.appName = "Quillwright", .category = category(kWriting)});
  addRule({.appName = "Notes", .category = category(kDoNotTrack)});
  runUntilComplete(service->initEngine());
  runUntilComplete(service->recalculateCategories());
  auto quill = sessionOf("Quillwright");
  ASSERT_TRUE(quill);
  EXPECT_EQ(quill->category->id, kWriting);
  EXPECT_EQ(quill->projectId, project.id) << "a category change keeps the project";
  EXPECT_FALSE(sessionOf("Notes")) << "Do Not Track sessions are deleted";

  // Its day was rebuilt with the deleted session passed as removed: Notes has left the blocks.
  std::int64_t writing = 0;
  for (const auto& row : local<HourlyCategoryAggregate>()) {
    EXPECT_NE(categoryIdOf(row), kMiscellaneous) << "Notes' 15 seconds were Miscellaneous";
    if (categoryIdOf(row) == kWriting) writing += row.durationSeconds;
  }
  EXPECT_EQ(writing, 25);

  countSessionWrites();
  runUntilComplete(service->refreshRules());
  EXPECT_EQ(sessionWrites(), 0) << "nothing changed, nothing written";
}

// A walk whose sessions all keep their category writes nothing, so it never waited on the database:
// a year of sessions held the window for seconds. It must give the loop its turn between slices.
TEST_F(TrackingServiceTest, AReclassificationThatWritesNothingStillLetsTheLoopRun) {
  constexpr int kSessions = 3;
  for (int i = 0; i < kSessions; ++i) {
    const DateTime start = t0 + std::chrono::minutes(i);
    runUntilComplete(repository().localDatabase().upsert(AppSession{
        .id = Uuid::v4(), .userId = userId, .appName = "Code", .startTime = start, .durationSeconds = 60}));
  }
  struct Walk {
    int judged = 0;
    std::optional<int> judgedWhenTheLoopRan;
  } walk;
  // Each judgement outlasts a slice; the loop's idle turn is asked for once judging has begun.
  SessionReclassifier::Step step = [&walk](AppSession&) {
    if (walk.judged++ == 0) {
      g_idle_add_full(
          G_PRIORITY_DEFAULT_IDLE,
          [](gpointer data) {
            auto* w = static_cast<Walk*>(data);
            w->judgedWhenTheLoopRan = w->judged;
            return G_SOURCE_REMOVE;
          },
          &walk, nullptr);
    }
    const auto until = std::chrono::steady_clock::now() + 2 * TimeSlice::kDefault;
    while (std::chrono::steady_clock::now() < until) {
    }
    return SessionReclassifier::Verdict::keep;
  };
  runUntilComplete(SessionReclassifier::run(AppRepository::sharedInstance(), preferences.get(), aggregation, userId, step));
  EXPECT_EQ(walk.judged, kSessions);
  ASSERT_TRUE(walk.judgedWhenTheLoopRan.has_value());
  EXPECT_LT(*walk.judgedWhenTheLoopRan, kSessions) << "the loop ran only once the walk had ended";
}

// The walk waits on each rewrite; a sign-out in between drops every other owner of the service, and the
// next judgement must not read a freed service.
TEST_F(TrackingServiceTest, ASignOutDuringAReclassificationWalkLeavesNoStepOnAFreedService) {
  const std::vector<std::string> apps = {"Quillwright", "Notes", "Quillwright"};
  for (std::size_t i = 0; i < apps.size(); ++i) {
    runUntilComplete(repository().localDatabase().upsert(AppSession{.id = Uuid::v4(), .userId = userId, .appName = apps[i],
                                                                     .startTime = t0 + std::chrono::minutes(i),
                                                                     .durationSeconds = 60}));
  }
  addRule({.appName = "Quillwright", .category = category(kWriting)});
  runUntilComplete(service->initEngine());
  spawn(service->recalculateCategories(), "test");
  service->dispose();
  service.reset();
  settle();

  int writing = 0;
  for (const AppSession& session : sessions()) writing += session.category && session.category->id == kWriting;
  EXPECT_EQ(writing, 2) << "the walk ran to its end";
}

TEST_F(TrackingServiceTest, RulesWhoseCategoryOrProjectWasDeletedAreSkippedAndTheEnginesStillLoad) {
  show("Quillwright", "draft.md");
  start();
  pass(seconds(20));
  stop();

  // A category and a project of the user, each with a rule, deleted locally: their rules lose the link.
  auto mine = runUntilComplete(repository().upsert(Category{.id = 5001, .userId = userId, .displayName = "Mine", .colorHex = "#123456"}));
  addRule({.appName = "Gone", .category = std::make_shared<const Category>(mine)});
  addRule({.appName = "Quillwright", .category = category(kWriting)});
  auto doomed = runUntilComplete(repository().upsert(Project{.id = Uuid::v4(), .userId = userId, .displayName = "Old", .colorHex = "#112233"}));
  auto book = runUntilComplete(repository().upsert(Project{.id = Uuid::v4(), .userId = userId, .displayName = "Book", .colorHex = "#112233"}));
  runUntilComplete(repository().upsert(ProjectAssignmentRule{.id = Uuid::v4(), .userId = userId, .appName = "Gone",
                                                             .project = std::make_shared<const Project>(doomed)}));
  runUntilComplete(repository().upsert(ProjectAssignmentRule{.id = Uuid::v4(), .userId = userId, .appName = "Quillwright",
                                                             .project = std::make_shared<const Project>(book)}));
  auto removeLinks = [mine, doomed](sqlite::Connection& c) {
    LocalRecordStore store(c);
    store.remove(mine);
    store.remove(doomed);
  };
  runUntilComplete(testing::onDatabase(recordsDatabase(), removeLinks));

  // Reads repeat at every refresh; each unreadable row is told once and kept.
  for (int read = 0; read < 3; ++read) {
    auto rules = local<TrackingRule>();
    ASSERT_EQ(std::count_if(rules.begin(), rules.end(), [](const TrackingRule& r) { return r.appName == "Quillwright"; }), 1);
    EXPECT_EQ(std::count_if(rules.begin(), rules.end(), [](const TrackingRule& r) { return r.appName == "Gone"; }), 0);
    auto projectRules = local<ProjectAssignmentRule>();
    ASSERT_EQ(projectRules.size(), 1u);
    EXPECT_EQ(projectRules[0].projectId, book.id);
  }
  settle();
  EXPECT_EQ(logCount("Skipped an unreadable TrackingRule row"), 1);
  EXPECT_EQ(logCount("Skipped an unreadable ProjectAssignmentRule row"), 1);
  auto rowsLeft = [](sqlite::Connection& c) {
    return c.queryOne("SELECT (SELECT COUNT(*) FROM TrackingRule WHERE app_name = 'Gone') + "
                      "(SELECT COUNT(*) FROM ProjectAssignmentRule WHERE app_name = 'Gone') AS n")->getInt("n").value_or(-1);
  };
  EXPECT_EQ(runUntilComplete(testing::onDatabase(recordsDatabase(), rowsLeft)), 2) << "the rows are kept";

  runUntilComplete(service->initEngine());
  runUntilComplete(service->recalculateCategories());
  runUntilComplete(service->recalculateProjects());
  ASSERT_TRUE(service->categorizationEngine());
  EXPECT_EQ(sessionOf("Quillwright")->category->id, kWriting);
  EXPECT_EQ(sessionOf("Quillwright")->projectId, book.id);
}

TEST_F(TrackingServiceTest, TheLastOfOverlappingStartsAndStopsWins) {
  enum Call { kStart, kStop };
  struct Case {
    const char* name;
    bool samplingBefore;
    std::vector<Call> calls;
    bool sampling;  // afterwards
  };
  const Case cases[] = {
      {"start, stop, start", false, {kStart, kStop, kStart}, true},
      {"stop, start, stop", false, {kStop, kStart, kStop}, false},
      {"start, stop", false, {kStart, kStop}, false},
      {"start, start", false, {kStart, kStart}, true},
      {"while sampling: stop, start", true, {kStop, kStart}, true},
      {"while sampling: stop, start, stop", true, {kStop, kStart, kStop}, false},
      {"while sampling: start, stop, start", true, {kStart, kStop, kStart}, true},
  };
  for (const Case& c : cases) {
    replaceService();
    show("Quillwright", c.name);
    if (c.samplingBefore) start();
    ASSERT_EQ(service->isSampling(), c.samplingBefore) << c.name;

    std::shared_ptr<std::optional<bool>> lastReport;
    {
      // Engine builds and session writes wait on the database: every call is made before any finishes.
      testing::DatabaseGate gate(recordsDatabase());
      for (Call call : c.calls) {
        if (call == kStop) {
          spawnStop();
          continue;
        }
        lastReport = std::make_shared<std::optional<bool>>();
        spawnStart(lastReport);
      }
    }
    settle();

    EXPECT_EQ(service->isSampling(), c.sampling) << c.name;
    if (c.calls.back() == kStart) {
      EXPECT_EQ(*lastReport, std::optional<bool>(c.sampling)) << c.name << ": start reports what it left";
    }
    // Sampling really goes on, on one timer, or not at all.
    const int before = runner.samples;
    pass(seconds(10));
    EXPECT_EQ(runner.samples - before, c.sampling ? 2 : 0) << c.name;
    // A session runs, and is marked for a crash, exactly while sampling.
    auto all = sessions();
    const auto running = std::count_if(all.begin(), all.end(), [](const AppSession& s) { return !s.endTime; });
    EXPECT_EQ(running, c.sampling ? 1 : 0) << c.name;
    EXPECT_EQ(SessionHeartbeat::read(*preferences).has_value(), c.sampling) << c.name;
    stop();
  }
}

TEST_F(TrackingServiceTest, TheRunningSessionIsMarkedOnceAMinuteAndNeverMoreThanAMinuteBehind) {
  show("Quillwright", "draft.md");
  start();
  std::vector<HeartbeatMark> marks;  // each change of the stored mark
  auto observe = [&] {
    std::optional<HeartbeatMark> mark = SessionHeartbeat::read(*preferences);
    ASSERT_TRUE(mark) << "no mark at " << now();
    if (marks.empty() || mark->sessionId != marks.back().sessionId || mark->lastSeen != marks.back().lastSeen)
      marks.push_back(*mark);
    EXPECT_LE(now() - mark->lastSeen, seconds(60)) << "a kill at " << now() << " would lose more than a minute";
  };
  auto run = [&](std::chrono::microseconds duration) {
    const std::int64_t target = clock.nowMicros() + duration.count();
    while (clock.nowMicros() < target) {
      clock.advance(milliseconds(100));
      settle();
      observe();
    }
  };
  observe();
  run(seconds(90));
  show("Quillwright", "chapter-2.md");  // rewrites the running session; the mark stays as it is
  run(seconds(210));

  ASSERT_EQ(marks.size(), 6u) << "five minutes of one window: the start and one mark a minute";
  for (std::size_t i = 0; i < marks.size(); ++i) {
    EXPECT_EQ(marks[i].sessionId, marks[0].sessionId);
    EXPECT_EQ(marks[i].userId, userId);
    EXPECT_EQ(marks[i].lastSeen, t0 + std::chrono::minutes(i)) << i;
  }
  EXPECT_EQ(marks[0].sessionId, sessionOf("Quillwright")->id);

  show("Ledgerly", "budget.ods");
  run(seconds(5));
  ASSERT_EQ(marks.size(), 7u);
  EXPECT_EQ(marks.back().sessionId, sessionOf("Ledgerly")->id) << "a new session is marked at its start";
  EXPECT_EQ(marks.back().lastSeen, t0 + seconds(305));

  stop();
  EXPECT_FALSE(SessionHeartbeat::read(*preferences)) << "an ended and stored session needs no mark";
}

TEST_F(TrackingServiceTest, AKilledRunLosesAtMostAMinuteAndItsSessionReachesTheBlocks) {
  struct Case {
    const char* name;
    milliseconds killedAfter;
    seconds tracked;  // what the next start stores
  };
  const Case cases[] = {
      {"killed after 75 s", milliseconds(75'000), seconds(60)},
      {"killed just before the mark moves", milliseconds(119'900), seconds(60)},
      {"killed after 185 s", milliseconds(185'000), seconds(180)},
  };
  for (const Case& c : cases) {
    replaceService();
    const std::string app = std::string("Case ") + c.name;
    show(app, "x");
    const DateTime started = now();
    start();
    pass(c.killedAfter);
    const DateTime killed = now();

    // The process dies: nothing more is written, and the next start reads what reached the disk.
    runUntilComplete(preferences->flush());
    service.reset();
    ASSERT_FALSE(sessionOf(app)->endTime) << c.name;
    auto nextStart = PreferencesStore::open(dir / "preferences.json");
    EXPECT_EQ(runUntilComplete(OpenSessionRepair::run(repository(), *nextStart, aggregation)), 1) << c.name;

    auto session = sessionOf(app);
    ASSERT_TRUE(session && session->endTime) << c.name;
    EXPECT_EQ(*session->endTime, started + c.tracked) << c.name;
    EXPECT_LE(killed - *session->endTime, seconds(60)) << c.name;
    EXPECT_EQ(session->durationSeconds, c.tracked.count()) << c.name;
    std::int64_t blockSeconds = 0;
    for (const auto& row : local<HourlyAppAggregate>())
      if (row.appName == app) blockSeconds += row.durationSeconds;
    EXPECT_EQ(blockSeconds, c.tracked.count()) << c.name;
    EXPECT_FALSE(SessionHeartbeat::read(*nextStart)) << c.name;
  }
}

}  // namespace
}  // namespace tovra
