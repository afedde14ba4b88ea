// The app's shutdown over its real provider graph, the development backend and virtual time: the
// running session is stored before the upload queue is flushed, the flush is given up after five
// seconds, the analytics flush after two, the graph goes before the preferences are flushed (for at most
// a second), and no failing step keeps the later ones from running.
#include "app/app_shutdown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/completer.h"
#include "app/core/async/spawn.h"
#include "app/models/app_session.h"
#include "app/models/hourly_app_aggregate.h"
#include "app/platform/state/provider.h"
#include "app/platform/state/provider_error.h"
#include "app/providers/analytics/app_analytics.h"
#include "app/providers/core_providers.h"
#include "app/providers/dashboard_refresh_notifier.h"
#include "app/providers/theme_state_notifier.h"
#include "app/providers/tracking_state_notifier.h"
#include "app/services/tracking/tracking_service.h"
#include "tests/providers/provider_graph_fixture.h"
#include "tests/support/file_contents.h"
#include "tests/support/program_run.h"
#include "tests/support/stand_in_server.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;
using testing::settle;

// A flush whose sends never come back.
Task<void> hangForever(std::shared_ptr<bool> started) {
  *started = true;
  Completer<void> never;
  co_await never.future();
}

class AppShutdownTest : public testing::ProviderGraphTest {
 protected:
  AppShutdownTest() { configure(); }

  // An upload queued a minute ago (old enough for a flush) to `server`.
  void queueUploadTo(const testing::StandInServer& server) {
    const std::int64_t created = clock.nowMicros() / 1000 - 60'000;
    auto insert = [=, url = server.baseUrl() + "/rest/v1/AppSession"](sqlite::Connection& c) {
      c.execute(
          "INSERT INTO HttpJobs (attempts, body, encoding, headers, locked, request_method, updated_at, url, created_at) "
          "VALUES (1, '{}', 'utf-8', '{}', 0, 'POST', ?, ?, ?)",
          {created, url, created});
    };
    runUntilComplete(testing::onDatabase(repository().uploadQueue().database(), std::move(insert)));
  }

  // Starts the shutdown; `finished` turns true when it is through.
  void startShutdown(ProviderContainer& container) {
    auto run = [](ProviderContainer* graph, bool* finished) -> Task<void> {
      co_await AppShutdown::run(*graph);
      *finished = true;
    };
    spawn(run(&container, &finished), "Test");
  }
  // Bounded, so a shutdown that never ends fails the case instead of hanging the run.
  [[nodiscard]] bool waitForShutdown() {
    return testing::pumpUntil([this] { return finished; }, 10);
  }

  bool finished = false;
};

TEST_F(AppShutdownTest, StoresTheRunningSessionThenGivesUpOnASlowFlushAfterFiveSecondsThenDisposesTheGraph) {
  const std::string user = signUp();
  testing::StandInServer slow;
  slow.hang("POST", "/rest/v1/AppSession");
  runUntilComplete(graph().read(trackingStateProvider.notifier()).toggleTracking());
  // The first sample's window is looked into in the background, which uploads a categorisation request.
  // Through before time moves: a send still on its way a minute later stands in the queue as one in
  // progress, and the flush rightly sends nothing beside it.
  settle();
  clock.advance(60s);
  queueUploadTo(slow);
  const DateTime quitAt = DateTime::now();

  startShutdown(graph());
  // Time stands still: the flush's request arrives, or the shutdown ends without it.
  while (slow.requests().empty() && !finished) g_main_context_iteration(nullptr, TRUE);
  ASSERT_FALSE(slow.requests().empty()) << "the flush never started";
  const std::int64_t flushing = clock.nowMicros();

  // The flush waits; by now the session that ran is stored with its end, and counted in its blocks.
  auto sessions = runUntilComplete(repository().get<models::AppSession>(ReadPolicy::localOnly));
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].userId, user);
  EXPECT_EQ(sessions[0].endTime, quitAt);
  EXPECT_EQ(sessions[0].durationSeconds, 60);
  std::int64_t blockSeconds = 0;
  for (const auto& row : runUntilComplete(repository().get<models::HourlyAppAggregate>(ReadPolicy::localOnly)))
    if (row.appName == "Code") blockSeconds += row.durationSeconds;
  EXPECT_EQ(blockSeconds, 60);
  EXPECT_TRUE(graph().exists(trackingServiceProvider)) << "the graph went before the flush was through";
  EXPECT_FALSE(finished);

  clock.advance(4s);
  drainMainContext();  // not settle(): the upload hangs
  EXPECT_FALSE(finished) << "gave up on the flush before five seconds";
  clock.advance(1s);
  // The hanging upload stays in flight, so the loop runs until the shutdown is through.
  ASSERT_TRUE(waitForShutdown());

  EXPECT_EQ(clock.nowMicros() - flushing, 5'000'000);
  EXPECT_TRUE(logs.has("[Shutdown] flushUploadQueue failed | Timed out after 5000 ms"));
  EXPECT_FALSE(graph().exists(trackingServiceProvider));
  EXPECT_THROW(graph().read(dashboardRefreshProvider), ProviderDisposedError);
}

TEST_F(AppShutdownTest, AnAnalyticsFlushThatNeverEndsIsGivenUpAfterTwoSecondsAndTheGraphStillGoes) {
  auto started = std::make_shared<bool>(false);
  analytics.seam.onFlush = [started] { return hangForever(started); };
  graph().read(dashboardRefreshProvider);

  startShutdown(graph());
  settle();  // the upload queue, empty, is through at once
  ASSERT_TRUE(*started);
  const std::int64_t flushing = clock.nowMicros();
  clock.advance(1999ms);
  drainMainContext();
  EXPECT_FALSE(finished) << "gave up on the analytics flush before two seconds";
  clock.advance(1ms);
  ASSERT_TRUE(waitForShutdown());

  EXPECT_EQ(clock.nowMicros() - flushing, 2'000'000);
  EXPECT_TRUE(logs.has("[Shutdown] flushAnalytics failed | Timed out after 2000 ms"));
  EXPECT_THROW(graph().read(dashboardRefreshProvider), ProviderDisposedError);
}

// Each row breaks one step; the steps after it must run all the same.
TEST_F(AppShutdownTest, AFailingStepDoesNotStopTheNext) {
  signUp();  // queued uploads go out only while their user is signed in
  struct Case {
    const char* broken;
    const char* logged;
    bool flushes;
  };
  const Case cases[] = {
      {"tracking service", "[Shutdown] stopTracking failed | no tracking service", true},
      {"repository", "[Shutdown] flushUploadQueue failed | no repository", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.broken);
    logs.lines.clear();
    finished = false;
    testing::StandInServer server;
    server.enqueue("POST", "/rest/v1/AppSession", LoopbackResponse::json(201, "{}"));
    queueUploadTo(server);

    std::vector<std::string> disposed;
    const auto probe = Provider<int>([&disposed](Ref& ref) {
      ref.onDispose([&disposed] { disposed.push_back("probe"); });
      return 1;
    });
    std::vector<Override> overrides = {sharedPreferencesProvider.overrideWithValue(preferences.get()),
                                       themePreferencesProvider.overrideWithValue(preferences.get())};
    const std::string broken = c.broken;
    if (broken == "tracking service")
      overrides.push_back(trackingServiceProvider.overrideWith(
          [](Ref&) -> std::shared_ptr<TrackingService> { throw std::runtime_error("no tracking service"); }));
    if (broken == "repository")
      overrides.push_back(appRepositoryProvider.overrideWith(
          [](Ref&) -> std::shared_ptr<AppRepository> { throw std::runtime_error("no repository"); }));
    ProviderContainer container(std::move(overrides));
    container.read(probe);
    if (broken == "tracking service") {
      EXPECT_THROW(container.read(trackingServiceProvider), std::runtime_error);
    }

    startShutdown(container);
    ASSERT_TRUE(waitForShutdown());

    EXPECT_TRUE(logs.has(c.logged)) << ::testing::PrintToString(logs.lines);
    EXPECT_EQ(server.requests().size(), c.flushes ? 1u : 0u);
    EXPECT_EQ(disposed, (std::vector<std::string>{"probe"}));
    EXPECT_THROW(container.read(probe), ProviderDisposedError);
  }
}

// The preferences writer is held in its rename until the case lets it go: the shutdown must wait for
// it (a quit must not lose what was set just before), but not for more than a second.
TEST_F(AppShutdownTest, APreferenceSetJustBeforeQuittingIsOnDiskOrTheWaitEndsAfterASecond) {
  struct Case {
    const char* name;
    bool writeCompletes;
  };
  const Case cases[] = {{"the write completes", true}, {"the write hangs", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logs.lines.clear();
    finished = false;
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = gate->get_future().share();
    auto writing = std::make_shared<std::atomic<bool>>(false);
    AtomicWriteOps ops{.rename = [released, writing](const char* from, const char* to) {
      *writing = true;
      released.wait();
      return std::rename(from, to);
    }};
    const std::filesystem::path file = dir / (std::string("quit-") + (c.writeCompletes ? "a" : "b") + ".json");
    auto store = PreferencesStore::open(file, ops);
    std::vector<std::string> disposed;
    const auto probe = Provider<int>([&disposed](Ref& ref) {
      ref.onDispose([&disposed] { disposed.push_back("probe"); });
      return 1;
    });
    ProviderContainer container({sharedPreferencesProvider.overrideWithValue(store.get()),
                                 themePreferencesProvider.overrideWithValue(store.get())});
    container.read(probe);

    store->setBool("set_just_before_quit", true);
    startShutdown(container);
    ASSERT_TRUE(testing::pumpUntil([&] { return !disposed.empty() && *writing; }, 10))
        << "the graph was not disposed or the preferences writer never started";
    drainMainContext();
    EXPECT_FALSE(finished) << "the shutdown ended with a preference still on its way to the disk";

    if (c.writeCompletes) {
      gate->set_value();
      ASSERT_TRUE(waitForShutdown());
      const std::string text = testing::readFile(file);
      EXPECT_NE(text.find("\"set_just_before_quit\":true"), std::string::npos) << text;
      EXPECT_FALSE(logs.has("flushPreferences failed"));
    } else {
      clock.advance(999ms);
      drainMainContext();
      EXPECT_FALSE(finished) << "gave up on the preferences before a second";
      clock.advance(1ms);
      ASSERT_TRUE(waitForShutdown());
      EXPECT_TRUE(logs.has("[Shutdown] flushPreferences failed | Timed out after 1000 ms"));
      gate->set_value();
    }
    settle();
  }
}

}  // namespace
}  // namespace tovra
