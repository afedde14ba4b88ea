#include "app/core/async/single_flight.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/delay.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/async/when_all.h"
#include "app/core/sqlite/database_closed_error.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;

class SingleFlightTest : public ::testing::Test {
 protected:
  VirtualScheduler clock;
  ScopedScheduler scoped{clock};
  int started = 0;

  Task<int> slowAnswer(int value, bool fail) {
    ++started;
    co_await delay(1s);
    if (fail) throw std::runtime_error("refused");
    co_return value;
  }
};

TEST_F(SingleFlightTest, CallersDuringAFlightShareItsValueAndALaterCallerStartsAnew) {
  SingleFlight<int> flight;
  std::vector<Task<int>> calls;
  calls.push_back(flight.run([this] { return slowAnswer(1, false); }));
  calls.push_back(flight.run([this] { return slowAnswer(2, false); }));
  EXPECT_EQ(runUntilComplete(whenAll(std::move(calls))), (std::vector<int>{1, 1}));
  EXPECT_EQ(started, 1);
  EXPECT_FALSE(flight.inFlight());

  EXPECT_EQ(runUntilComplete(flight.run([this] { return slowAnswer(3, false); })), 3);
  EXPECT_EQ(started, 2);
}

TEST_F(SingleFlightTest, AFailureReachesEveryJoinedCallerAndDoesNotStickToTheNextFlight) {
  SingleFlight<int> flight;
  auto both = [&]() -> Task<int> {
    auto first = flight.run([this] { return slowAnswer(1, true); });
    auto second = flight.run([this] { return slowAnswer(2, true); });
    int failures = 0;
    for (Task<int>* call : {&first, &second}) {
      Captured<int> outcome = co_await captureFailure(std::move(*call));
      if (failureIs<std::runtime_error>(outcome.failure)) ++failures;
    }
    co_return failures;
  };
  EXPECT_EQ(runUntilComplete(both()), 2);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(runUntilComplete(flight.run([this] { return slowAnswer(5, false); })), 5);
}

TEST_F(SingleFlightTest, AGroupKeepsOneFlightPerKey) {
  SingleFlightGroup<int> group;
  std::vector<Task<int>> calls;
  calls.push_back(group.run("a", [this] { return slowAnswer(1, false); }));
  calls.push_back(group.run("a", [this] { return slowAnswer(9, false); }));
  calls.push_back(group.run("b", [this] { return slowAnswer(2, false); }));
  EXPECT_EQ(runUntilComplete(whenAll(std::move(calls))), (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(started, 2);
}

TEST(FailureIs, TellsFailuresApartByTypeNotText) {
  const std::exception_ptr closed = std::make_exception_ptr(DatabaseClosedError());
  const std::exception_ptr lookalike = std::make_exception_ptr(std::runtime_error("database_closed: lookalike"));
  EXPECT_TRUE(failureIs<DatabaseClosedError>(closed));
  EXPECT_FALSE(failureIs<DatabaseClosedError>(lookalike));
  EXPECT_TRUE(failureIs<std::runtime_error>(closed));
  EXPECT_FALSE(failureIs<DatabaseClosedError>(nullptr));
}

}  // namespace
}  // namespace tovra
