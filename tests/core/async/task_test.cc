#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/completer.h"
#include "app/core/async/delay.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/spawn.h"
#include "app/core/async/task.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/async/when_all.h"
#include "app/core/async/worker.h"
#include "app/core/log/app_logger.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;

Task<int> value(int v) { co_return v; }
Task<int> sum(int a, int b) { co_return co_await value(a) + co_await value(b); }
Task<std::string> fails(std::string why) {
  co_await value(0);
  throw std::runtime_error(why);
}

TEST(Task, IsLazyAndCarriesValuesThroughAwaits) {
  bool started = false;
  auto t = [](bool* s) -> Task<int> {
    *s = true;
    co_return 7;
  }(&started);
  EXPECT_FALSE(started);
  EXPECT_EQ(runUntilComplete(std::move(t)), 7);
  EXPECT_TRUE(started);
  EXPECT_EQ(runUntilComplete(sum(2, 3)), 5);
}

TEST(Task, ExceptionsTravelToTheAwaiter) {
  auto caller = []() -> Task<std::string> {
    try {
      co_await fails("boom");
    } catch (const std::runtime_error& e) {
      co_return std::string("caught ") + e.what();
    }
    co_return "not caught";
  };
  EXPECT_EQ(runUntilComplete(caller()), "caught boom");
  EXPECT_THROW(runUntilComplete(fails("direct")), std::runtime_error);
}

TEST(Task, DeepSynchronousChainsDoNotOverflowTheStack) {
  // Symmetric transfer: a long chain of immediately finishing awaits must not grow the stack.
  auto loop = []() -> Task<long> {
    long total = 0;
    for (int i = 0; i < 200000; ++i) total += co_await value(1);
    co_return total;
  };
  EXPECT_EQ(runUntilComplete(loop()), 200000);
}

TEST(Spawn, RunsEagerlyUntilFirstSuspensionAndLogsEscapingErrors) {
  std::vector<std::string> order;
  std::vector<std::string> errors;
  AppLogger::setErrorSink([&](const std::string& error, const auto&, const std::string& line) {
    errors.push_back(line + ": " + error);
  });
  Completer<void> gate;
  spawn([](std::vector<std::string>* o, Completer<void> g) -> Task<void> {
    o->push_back("spawned");
    co_await g.future();
    o->push_back("resumed");
    throw std::runtime_error("late failure");
  }(&order, gate), "Worker");
  order.push_back("after spawn");
  gate.complete();
  runUntilComplete([]() -> Task<void> { co_await delay(0us); }());
  drainMainContext();
  EXPECT_EQ(order, (std::vector<std::string>{"spawned", "after spawn", "resumed"}));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "[Worker] Background task failed: late failure");
  AppLogger::setErrorSink(nullptr);
}

TEST(VirtualTime, LongTimeoutsAndPollsRunInstantly) {
  VirtualScheduler clock;
  ScopedScheduler use(clock);
  const auto start = clock.nowMicros();

  auto timeout = []() -> Task<std::int64_t> {
    co_await delay(300s);
    co_return Scheduler::current().nowMicros();
  };
  EXPECT_EQ(runUntilComplete(timeout()) - start, 300'000'000);

  auto poll = []() -> Task<std::vector<std::int64_t>> {
    std::vector<std::int64_t> at;
    for (int i = 0; i < 23; ++i) {
      co_await delay(5s);
      at.push_back(Scheduler::current().nowMicros());
    }
    co_return at;
  };
  auto times = runUntilComplete(poll());
  ASSERT_EQ(times.size(), 23u);
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], 5'000'000);
  EXPECT_FALSE(clock.hasTimers());
}

TEST(VirtualTime, PeriodicTimerTicksAndStops) {
  VirtualScheduler clock;
  ScopedScheduler use(clock);
  int ticks = 0;
  PeriodicTimer timer(5s, [&] { ++ticks; });
  clock.advance(24s);
  EXPECT_EQ(ticks, 4);
  timer.stop();
  clock.advance(60s);
  EXPECT_EQ(ticks, 4);
  EXPECT_FALSE(clock.hasTimers());
}

TEST(VirtualTime, EqualDueTimesFireInSchedulingOrder) {
  VirtualScheduler clock;
  ScopedScheduler use(clock);
  std::string seen;
  clock.schedule(1s, [&] { seen += "a"; });
  auto b = clock.schedule(1s, [&] { seen += "b"; });
  clock.schedule(1s, [&] { seen += "c"; });
  clock.cancel(b);
  clock.advance(1s);
  EXPECT_EQ(seen, "ac");
}

TEST(VirtualTime, AStuckTaskThrowsInsteadOfHanging) {
  VirtualScheduler clock;
  ScopedScheduler use(clock);
  Completer<int> never;
  auto wait = [](Completer<int> c) -> Task<int> { co_return co_await c.future(); };
  EXPECT_THROW(runUntilComplete(wait(never)), std::logic_error);
}

TEST(VirtualTime, DestroyingAWaitingTaskCancelsItsTimer) {
  VirtualScheduler clock;
  ScopedScheduler use(clock);
  bool resumed = false;
  {
    auto t = [](bool* r) -> Task<void> {
      co_await delay(10s);
      *r = true;
    }(&resumed);
    // Start it by hand and drop it while it waits.
    t.handle().resume();
    EXPECT_EQ(clock.timerCount(), 1u);
  }
  EXPECT_EQ(clock.timerCount(), 0u);
  clock.advance(20s);
  EXPECT_FALSE(resumed);
}

TEST(Worker, ResultsAndErrorsComeBackOnTheUiThread) {
  const auto ui = std::this_thread::get_id();
  auto job = [ui]() -> Task<std::string> {
    auto workerId = co_await onWorker([] { return std::this_thread::get_id(); });
    EXPECT_NE(workerId, ui);
    EXPECT_EQ(std::this_thread::get_id(), ui);
    try {
      co_await onWorker([]() -> int { throw std::runtime_error("disk gone"); });
    } catch (const std::runtime_error& e) {
      co_return e.what();
    }
    co_return "no error";
  };
  EXPECT_EQ(runUntilComplete(job()), "disk gone");
}

TEST(Worker, VirtualTimeWaitsForWorkInFlight) {
  VirtualScheduler clock;
  ScopedScheduler use(clock);
  // The timer is due first in virtual time, but must not fire before the worker's result is back.
  auto job = []() -> Task<std::string> {
    std::string seen;
    co_await onWorker([] { std::this_thread::sleep_for(20ms); });
    seen += "work;";
    co_return seen;
  };
  bool fired = false;
  clock.schedule(1s, [&] { fired = true; });
  EXPECT_EQ(runUntilComplete(job()), "work;");
  EXPECT_FALSE(fired);
}

TEST(Worker, SerialExecutorRunsJobsInOrder) {
  SerialExecutor db("test-db");
  auto job = [](SerialExecutor* ex) -> Task<std::vector<int>> {
    auto order = std::make_shared<std::vector<int>>();
    std::vector<Task<void>> all;
    for (int i = 0; i < 20; ++i)
      all.push_back([](SerialExecutor* e, std::shared_ptr<std::vector<int>> o, int n) -> Task<void> {
        auto append = [o, n] { o->push_back(n); };
        co_await runOn(*e, std::move(append));
      }(ex, order, i));
    co_await whenAll(std::move(all));
    co_return *order;
  };
  auto order = runUntilComplete(job(&db));
  ASSERT_EQ(order.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
}

TEST(WhenAll, RunsSideBySideKeepsOrderAndRethrowsTheFirstFailure) {
  VirtualScheduler clock;
  ScopedScheduler use(clock);
  auto after = [](int seconds, int v) -> Task<int> {
    co_await delay(std::chrono::seconds(seconds));
    co_return v;
  };
  std::vector<Task<int>> tasks;
  tasks.push_back(after(3, 1));
  tasks.push_back(after(1, 2));
  tasks.push_back(after(2, 3));
  const auto start = clock.nowMicros();
  EXPECT_EQ(runUntilComplete(whenAll(std::move(tasks))), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(clock.nowMicros() - start, 3'000'000);  // concurrently, not 6 s

  std::vector<Task<int>> mixed;
  mixed.push_back(after(1, 1));
  mixed.push_back([]() -> Task<int> { throw std::runtime_error("second"); co_return 0; }());
  EXPECT_THROW(runUntilComplete(whenAll(std::move(mixed))), std::runtime_error);

  EXPECT_TRUE(runUntilComplete(whenAll(std::vector<Task<int>>{})).empty());
}

}  // namespace
}  // namespace tovra
