// The coordinators' refresh fold on virtual time: which signals join one refresh, and how late it may be.
#include "app/services/tasks/sync_refresh_fold.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/core/async/virtual_scheduler.h"

namespace tovra {
namespace {

using namespace std::chrono_literals;

std::vector<Duration> everySecondUpTo(Duration last) {
  std::vector<Duration> out;
  for (Duration at = 0s; at <= last; at += 1s) out.push_back(at);
  return out;
}

class SyncRefreshFoldTest : public ::testing::Test {
 protected:
  // Signals at the given offsets from the start, then the seconds (since the start) of each refresh.
  std::vector<long> refreshTimes(const std::vector<Duration>& signals, Duration until = 120s) {
    const std::int64_t start = clock.nowMicros();
    std::vector<long> times;
    SyncRefreshFold fold([&] { times.push_back((clock.nowMicros() - start) / 1'000'000); });
    Duration at = 0s;
    for (Duration signal : signals) {
      clock.advance(signal - at);
      at = signal;
      fold.request();
    }
    clock.advance(until - at);
    return times;
  }

  VirtualScheduler clock;
  ScopedScheduler scoped{clock};
};

TEST_F(SyncRefreshFoldTest, SignalsWithinTwoSecondsJoinAndTheRefreshIsNeverMoreThanFifteenSecondsLate) {
  struct Case {
    const char* what;
    std::vector<Duration> signals;
    std::vector<long> want;
  };
  const Case cases[] = {
      {"one signal: two seconds later", {0s}, {2}},
      {"a round one second apart: one refresh after the last", {0s, 1s, 2s, 3s}, {5}},
      {"a gap longer than two seconds starts a new refresh", {0s, 1s, 4s}, {3, 6}},
      {"a run that never pauses is cut at fifteen seconds", everySecondUpTo(18s), {15, 20}},
      {"no signal, no refresh", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(refreshTimes(c.signals), c.want) << c.what;
}

TEST_F(SyncRefreshFoldTest, CancelOrDestructionDropsAPendingRefresh) {
  int refreshes = 0;
  {
    SyncRefreshFold fold([&] { ++refreshes; });
    fold.request();
    fold.cancel();
    EXPECT_FALSE(fold.pending());
    fold.request();
  }
  EXPECT_FALSE(clock.hasTimers());
  clock.advance(60s);
  EXPECT_EQ(refreshes, 0);
}

}  // namespace
}  // namespace tovra
