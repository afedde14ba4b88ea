#include "app/core/async/timeout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/completer.h"
#include "app/core/async/delay.h"
#include "app/core/async/run_until_complete.h"
#include "app/core/async/virtual_scheduler.h"
#include "app/core/log/app_logger.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;

class WithTimeoutTest : public ::testing::Test {
 protected:
  WithTimeoutTest() {
    AppLogger::setConsoleSink([this](AppLogger::Level, const std::string& line, const std::string* error) {
      logged.push_back(line + (error ? " | " + *error : std::string()));
    });
  }
  ~WithTimeoutTest() override { AppLogger::setConsoleSink(nullptr); }

  std::int64_t elapsedMicros() const { return clock.nowMicros() - start; }

  VirtualScheduler clock;
  ScopedScheduler scoped{clock};
  std::int64_t start = clock.nowMicros();
  std::vector<std::string> logged;
};

Task<void> sleepThen(Duration d, bool fail) {
  co_await delay(d);
  if (fail) throw std::runtime_error("upload refused");
}

TEST_F(WithTimeoutTest, AQuickTaskFinishesAndLeavesNoTimerBehind) {
  runUntilComplete(withTimeout(sleepThen(2s, false), 5s, "Test"));
  EXPECT_EQ(elapsedMicros(), 2'000'000);
  EXPECT_FALSE(clock.hasTimers());
}

TEST_F(WithTimeoutTest, AFailureWithinTheLimitReachesTheCaller) {
  EXPECT_THROW(runUntilComplete(withTimeout(sleepThen(1s, true), 5s, "Test")), std::runtime_error);
  EXPECT_TRUE(logged.empty());
}

TEST_F(WithTimeoutTest, ASlowTaskGivesUpAtTheLimitAndItsLaterFailureIsLogged) {
  try {
    runUntilComplete(withTimeout(sleepThen(30s, true), 5s, "Test"));
    FAIL() << "no time-out";
  } catch (const TimeoutError& e) {
    EXPECT_EQ(elapsedMicros(), 5'000'000);
    EXPECT_STREQ(e.what(), "Timed out after 5000 ms");
  }
  // The task was not cancelled: it still ends, and nobody waits for its failure but the log.
  clock.advance(30s);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("upload refused"), std::string::npos);
}

TEST_F(WithTimeoutTest, ATaskThatNeverEndsStillGivesUp) {
  Completer<void> never;
  auto wait = [](Completer<void> c) -> Task<void> { co_await c.future(); };
  EXPECT_THROW(runUntilComplete(withTimeout(wait(never), 5s, "Test")), TimeoutError);
  EXPECT_EQ(elapsedMicros(), 5'000'000);
}

}  // namespace
}  // namespace tovra
