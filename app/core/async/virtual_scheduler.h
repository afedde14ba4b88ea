// A scheduler for tests: time stands still until the loop is idle, then jumps to the next timer.
//
// With a VirtualScheduler installed, runUntilComplete() fires timers instantly in due order, so "23 polls
// five seconds apart" or "a 300-second time-out" run in microseconds. Time only jumps while no outside
// work (worker jobs, database calls, HTTP requests) is in flight.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "app/core/async/scheduler.h"

namespace tovra {

class VirtualScheduler final : public Scheduler {
 public:
  explicit VirtualScheduler(std::int64_t startMicros = 1'700'000'000'000'000) : _now(startMicros) {}

  std::int64_t nowMicros() const override { return _now; }
  TimerId schedule(Duration delay, std::function<void()> fn) override;
  void cancel(TimerId id) override;

  void setNowMicros(std::int64_t micros) { _now = micros; }
  bool hasTimers() const { return !_timers.empty(); }
  std::size_t timerCount() const { return _timers.size(); }
  // Moves time to the earliest timer and fires it. False when there is none.
  bool fireNext();
  // Moves time forward by `d`, firing every timer that falls due on the way (draining the loop between).
  void advance(Duration d);

 private:
  // Ordered by due time, then by creation: equal due times fire in the order they were scheduled.
  std::map<std::pair<std::int64_t, TimerId>, std::function<void()>> _timers;
  std::map<TimerId, std::int64_t> _dueById;
  std::int64_t _now;
  TimerId _nextId = 1;
};

// Runs every ready event of the default main context without blocking; returns whether any ran.
bool drainMainContext();

}  // namespace tovra
