// The coordinator on virtual time: when it pulls, when it tells the app, and what it logs.
#include "app/services/tasks/task_sync_coordinator.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

#include "app/core/async/virtual_scheduler.h"
#include "tests/support/async_helpers.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_sync_integration.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;

class TaskSyncCoordinatorTest : public ::testing::Test {
 protected:
  TaskSyncCoordinatorTest() {
    integration->onPull = [this]() -> Task<PullOutcome> {
      if (outcomes.empty()) co_return PullOutcome::pulled();
      PullOutcome next = outcomes.front();
      outcomes.pop_front();
      if (next.reason == "throw") throw std::runtime_error("unreadable reply");
      co_return next;
    };
  }
  int pulls() const { return static_cast<int>(journal->size()); }

  VirtualScheduler clock;
  ScopedScheduler scoped{clock};
  testing::LogCapture logs;
  std::shared_ptr<testing::SyncJournal> journal = std::make_shared<testing::SyncJournal>();
  std::shared_ptr<testing::RecordingSyncIntegration> integration =
      std::make_shared<testing::RecordingSyncIntegration>("todoist", journal);
  std::deque<PullOutcome> outcomes;
  int changes = 0;
  TaskSyncCoordinator coordinator{integration, [this] { ++changes; }};
};

TEST_F(TaskSyncCoordinatorTest, StartPullsAtOnceThenEveryFiveMinutesAndTwiceArmsOneTimer) {
  coordinator.start();
  coordinator.start();
  testing::settle();
  EXPECT_EQ(pulls(), 1);
  EXPECT_EQ(clock.timerCount(), 1u);

  clock.advance(299s);
  EXPECT_EQ(pulls(), 1);
  clock.advance(1s);
  EXPECT_EQ(pulls(), 2);
  clock.advance(600s);
  EXPECT_EQ(pulls(), 4);
  EXPECT_EQ(changes, 4);
}

TEST_F(TaskSyncCoordinatorTest, StopCancelsTheTimerAndAStartAfterItPullsAtOnce) {
  coordinator.start();
  testing::settle();
  coordinator.stop();
  EXPECT_FALSE(clock.hasTimers());
  clock.advance(900s);
  EXPECT_EQ(pulls(), 1);

  coordinator.start();
  testing::settle();
  EXPECT_EQ(pulls(), 2);
  EXPECT_TRUE(coordinator.isRunning());
}

TEST_F(TaskSyncCoordinatorTest, ADelayedStartPullsAfterTheDelayAndKeepsItsPeriodFromThatPull) {
  coordinator.start(3s);
  testing::settle();
  EXPECT_EQ(pulls(), 0);
  EXPECT_TRUE(coordinator.isRunning());
  coordinator.start();  // already started: the first pull stays where it was
  clock.advance(3s);
  EXPECT_EQ(pulls(), 1);
  clock.advance(299s);
  EXPECT_EQ(pulls(), 1);
  clock.advance(1s);
  EXPECT_EQ(pulls(), 2);
}

TEST_F(TaskSyncCoordinatorTest, StopBeforeADelayedFirstPullLeavesNoTimerBehind) {
  coordinator.start(3s);
  coordinator.stop();
  EXPECT_FALSE(coordinator.isRunning());
  EXPECT_FALSE(clock.hasTimers());
  clock.advance(900s);
  EXPECT_EQ(pulls(), 0);
}

TEST_F(TaskSyncCoordinatorTest, AThrowingPullIsLoggedUnderTheIntegrationsTagAndTheNextTickPullsAgain) {
  outcomes = {PullOutcome::failed("throw")};
  coordinator.start();
  testing::settle();
  EXPECT_EQ(logs.matching("[TaskSyncCoordinator[todoist]] pull sync tick failed").size(), 1u);
  EXPECT_TRUE(logs.has("unreadable reply"));
  EXPECT_EQ(changes, 0);

  clock.advance(300s);
  EXPECT_EQ(pulls(), 2);
  EXPECT_EQ(changes, 1);
}

TEST_F(TaskSyncCoordinatorTest, FailedPullsTellNobodyAndARunOfThemIsLoggedOnce) {
  outcomes = {PullOutcome::failed("status 503"), PullOutcome::failed("no response"), PullOutcome::failed("status 503"),
              PullOutcome::skipped("no target"), PullOutcome::pulled(), PullOutcome::failed("no response")};
  coordinator.start();
  testing::settle();
  clock.advance(300s * 3);
  EXPECT_EQ(changes, 0);  // neither failures nor a skipped pull are news
  EXPECT_EQ(logs.matching("pull failed"), (std::vector<std::string>{"[TaskSyncCoordinator[todoist]] pull failed | status 503"}));

  clock.advance(300s * 2);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(logs.matching("pull failed").size(), 2u);  // a new run after the success
  EXPECT_EQ(logs.matching("pull failed").back(), "[TaskSyncCoordinator[todoist]] pull failed | no response");
}

}  // namespace
}  // namespace tovra
