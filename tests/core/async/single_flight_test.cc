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

TEST_F(SingleFlightTest, WhicheverJoinedTaskIsAwaitedFirstStartsTheFlight) {
  SingleFlight<int> flight;
  auto outOfOrder = [&]() -> Task<std::vector<int>> {
    { Task<int> dropped = flight.run([this] { return slowAnswer(7, false); }); }
    Task<int> early = flight.run([this] { return slowAnswer(1, false); });
    Task<int> late = flight.run([this] { return slowAnswer(2, false); });
    // Neither the dropped task nor the earlier one has started the work: the later one must.
    const int second = co_await std::move(late);
    const int first = co_await std::move(early);
    co_return std::vector<int>{first, second};
  };
  EXPECT_EQ(runUntilComplete(outOfOrder()), (std::vector<int>{2, 2}));
  EXPECT_EQ(started, 1);
}

TEST_F(SingleFlightTest, AStartThatThrowsBeforeItsTaskFailsThatCallOnly) {
  SingleFlight<int> flight;
  auto throwing = []() -> Task<int> { throw std::runtime_error("no task"); };
  EXPECT_THROW(runUntilComplete(flight.run(throwing)), std::runtime_error);
  EXPECT_FALSE(flight.inFlight());
  EXPECT_EQ(runUntilComplete(flight.run([this] { return slowAnswer(4, false); })), 4);
}

TEST_F(SingleFlightTest, ADestroyedFlightFailsItsJoinedCallersAndFreesTheSlot) {
  SingleFlight<int> flight;
  Task<int> first = flight.run([this] { return slowAnswer(1, false); });
  first.handle().resume();  // under way, waiting for its delay
  ASSERT_TRUE(flight.inFlight());
  auto joinThenDestroy = [&]() -> Task<bool> {
    std::vector<Task<std::exception_ptr>> both;
    both.push_back([](Task<int> joined) -> Task<std::exception_ptr> {
      co_return (co_await captureFailure(std::move(joined))).failure;
    }(flight.run([this] { return slowAnswer(2, false); })));
    both.push_back([](Task<int>* owner) -> Task<std::exception_ptr> {
      *owner = Task<int>();
      co_return nullptr;
    }(&first));
    std::vector<std::exception_ptr> failures = co_await whenAll(std::move(both));
    co_return failureIs<AbandonedFlightError>(failures[0]);
  };
  EXPECT_TRUE(runUntilComplete(joinThenDestroy()));
  EXPECT_FALSE(flight.inFlight());
  EXPECT_EQ(runUntilComplete(flight.run([this] { return slowAnswer(3, false); })), 3);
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

TEST(FailureAs, ReadsTheFailureOnlyWhenItIsOfThatType) {
  const std::exception_ptr closed = std::make_exception_ptr(DatabaseClosedError());
  const std::exception_ptr other = std::make_exception_ptr(std::runtime_error("database_closed: lookalike"));
  ASSERT_TRUE(failureAs<std::runtime_error>(closed).has_value());
  EXPECT_STREQ(failureAs<std::runtime_error>(closed)->what(), DatabaseClosedError().what());
  EXPECT_FALSE(failureAs<DatabaseClosedError>(other).has_value());
  EXPECT_FALSE(failureAs<DatabaseClosedError>(nullptr).has_value());
}

}  // namespace
}  // namespace tovra
