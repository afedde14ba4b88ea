#include "app/core/async/serial_flight.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "app/core/async/delay.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/async/when_all.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;

class SerialFlightTest : public ::testing::Test {
 protected:
  VirtualScheduler clock;
  ScopedScheduler scoped{clock};
  int started = 0;
  int running = 0;
  int mostAtOnce = 0;

  // Numbers the runs in the order they start.
  Task<int> slowRun(bool fail = false) {
    const int number = ++started;
    mostAtOnce = std::max(mostAtOnce, ++running);
    co_await delay(1s);
    --running;
    if (fail) throw std::runtime_error("refused");
    co_return number;
  }
  std::function<Task<int>()> work(bool fail = false) {
    return [this, fail] { return slowRun(fail); };
  }
};

TEST_F(SerialFlightTest, CallersDuringARunShareOneRunAfterItAndRunsNeverOverlap) {
  SerialFlight<int> flight;
  std::vector<Task<int>> calls;
  calls.push_back(flight.run(work()));
  calls.push_back(flight.run(work()));
  calls.push_back(flight.run(work()));
  EXPECT_EQ(runUntilComplete(whenAll(std::move(calls))), (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(mostAtOnce, 1);
  EXPECT_FALSE(flight.running());
}

// Calls after `wait`, while the queued run of the first two calls is under way.
Task<int> lateCall(SerialFlight<int>* flight, std::function<Task<int>()> work, Duration wait) {
  co_await delay(wait);
  co_return co_await flight->run(std::move(work));
}

TEST_F(SerialFlightTest, ACallerArrivingOnceTheQueuedRunStartedQueuesAnother) {
  SerialFlight<int> flight;
  std::vector<Task<int>> calls;
  calls.push_back(flight.run(work()));
  calls.push_back(flight.run(work()));
  calls.push_back(lateCall(&flight, work(), 1500ms));
  EXPECT_EQ(runUntilComplete(whenAll(std::move(calls))), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(mostAtOnce, 1);
}

TEST_F(SerialFlightTest, AFailedRunFailsOnlyItsCallersAndADroppedCallBlocksNothing) {
  SerialFlight<int> flight;
  std::vector<Task<int>> calls;
  calls.push_back(flight.run(work(true)));
  calls.push_back(flight.run(work()));
  EXPECT_THROW(runUntilComplete(whenAll(std::move(calls))), std::runtime_error);
  EXPECT_FALSE(flight.running());

  { Task<int> dropped = flight.run(work()); }
  EXPECT_EQ(runUntilComplete(flight.run(work())), 3);
}

}  // namespace
}  // namespace tovra
