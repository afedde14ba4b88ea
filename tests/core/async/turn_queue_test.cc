#include "app/core/async/turn_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/capture_failure.h"
#include "app/core/async/completer.h"
#include "app/core/async/delay.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/async/when_all.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;
using Work = std::function<Task<std::string>()>;

class TurnQueueTest : public ::testing::Test {
 protected:
  VirtualScheduler clock;
  ScopedScheduler scoped{clock};
  const std::int64_t startMicros = clock.nowMicros();
  TurnQueue turns;
  std::vector<std::string> started;
  std::map<std::string, std::vector<std::string>> startsByKey;  // "name@second"
  std::map<std::string, Completer<void>> gates;

  // Takes a virtual second; notes when it started.
  Task<std::string> timedRun(std::string key, std::string name, bool fail) {
    startsByKey[key].push_back(name + "@" + std::to_string((clock.nowMicros() - startMicros) / 1'000'000));
    co_await delay(1s);
    if (fail) throw std::runtime_error("refused");
    co_return name;
  }
  Work timed(std::string key, std::string name, bool fail = false) {
    return [=, this] { return timedRun(key, name, fail); };
  }
  Task<std::string> call(std::string key, std::string name, bool fail = false) {
    return turns.run<std::string>(key, timed(key, name, fail));
  }

  // Runs until `open(name)`.
  Task<std::string> gatedRun(std::string name) {
    started.push_back(name);
    co_await gates[name].future();
    co_return name;
  }
  Work gated(std::string name) {
    return [=, this] { return gatedRun(name); };
  }
  void open(const std::string& name) {
    gates[name].complete();
    drainMainContext();
  }
  // Starts the call, as its first await would, and leaves it under way or queued.
  static Task<std::string> begun(Task<std::string> task) {
    task.handle().resume();
    return task;
  }
};

// A result, or "failed".
Task<std::string> outcome(Task<std::string> task) {
  Captured<std::string> result = co_await captureFailure(std::move(task));
  co_return result.failure ? std::string("failed") : *result.value;
}

TEST_F(TurnQueueTest, CallsUnderOneKeyRunOneAtATimeInArrivalOrderWhileOtherKeysRunFreely) {
  std::vector<Task<std::string>> calls;
  calls.push_back(call("a", "a1"));
  calls.push_back(call("b", "b1"));
  calls.push_back(call("a", "a2"));
  calls.push_back(call("a", "a3"));
  calls.push_back(call("b", "b2"));
  EXPECT_EQ(runUntilComplete(whenAll(std::move(calls))), (std::vector<std::string>{"a1", "b1", "a2", "a3", "b2"}));
  EXPECT_EQ(startsByKey["a"], (std::vector<std::string>{"a1@0", "a2@1", "a3@2"}));
  EXPECT_EQ(startsByKey["b"], (std::vector<std::string>{"b1@0", "b2@1"})) << "b waits for b only";
}

TEST_F(TurnQueueTest, ACallThatFailsOrCannotStartFreesTheKeyForTheNext) {
  const Work cannotStart = []() -> Task<std::string> { throw std::runtime_error("no task"); };
  std::vector<Task<std::string>> calls;
  calls.push_back(outcome(call("a", "a1", /*fail=*/true)));
  calls.push_back(outcome(turns.run<std::string>("a", cannotStart)));
  calls.push_back(outcome(call("a", "a3")));
  EXPECT_EQ(runUntilComplete(whenAll(std::move(calls))), (std::vector<std::string>{"failed", "failed", "a3"}));
  EXPECT_EQ(startsByKey["a"], (std::vector<std::string>{"a1@0", "a3@1"}));
  EXPECT_EQ(runUntilComplete(call("a", "a4")), "a4");
}

TEST_F(TurnQueueTest, ACallDestroyedWhileWaitingLeavesTheQueue) {
  Task<std::string> first = begun(turns.run<std::string>("a", gated("a1")));
  Task<std::string> dropped = begun(turns.run<std::string>("a", gated("a2")));
  Task<std::string> third = begun(turns.run<std::string>("a", gated("a3")));
  ASSERT_EQ(started, (std::vector<std::string>{"a1"}));

  dropped = Task<std::string>();
  open("a1");
  EXPECT_TRUE(first.done());
  EXPECT_EQ(started, (std::vector<std::string>{"a1", "a3"})) << "the turn skips the destroyed call";
  open("a3");
  EXPECT_TRUE(third.done());
  EXPECT_EQ(runUntilComplete(call("a", "a4")), "a4") << "the key is free again";
}

// Awaits `first`, then destroys `*handedOn`: the turn `first` passed on as it ended has not reached it yet.
Task<void> finishThenDestroy(Task<std::string> first, Task<std::string>* handedOn) {
  co_await std::move(first);
  *handedOn = Task<std::string>();
}

TEST_F(TurnQueueTest, ACallDestroyedAfterBeingHandedTheTurnPassesItOn) {
  Task<std::string> handedOn;
  Task<void> driver = finishThenDestroy(turns.run<std::string>("a", gated("a1")), &handedOn);
  driver.handle().resume();
  handedOn = begun(turns.run<std::string>("a", gated("a2")));
  Task<std::string> third = begun(turns.run<std::string>("a", gated("a3")));
  ASSERT_EQ(started, (std::vector<std::string>{"a1"}));

  open("a1");
  EXPECT_TRUE(driver.done());
  EXPECT_FALSE(handedOn.valid());
  EXPECT_EQ(started, (std::vector<std::string>{"a1", "a3"})) << "the turn goes on past the destroyed call";
  open("a3");
  EXPECT_TRUE(third.done());
  EXPECT_EQ(runUntilComplete(call("a", "a4")), "a4") << "the key is free again";
}

}  // namespace
}  // namespace tovra
