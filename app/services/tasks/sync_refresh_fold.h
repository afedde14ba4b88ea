// SyncRefreshFold: the sync coordinators' "pulled" signals as few app-wide refreshes. Eleven coordinators
// each refreshing after each pull would recompute every card, id and event provider eleven times in a
// row; a signal that comes within two seconds of the previous one joins it instead. The refresh runs two
// seconds after the last signal of a run, and never later than fifteen seconds after its first.
// On the current Scheduler; UI thread only. Destroying or cancelling it drops a pending refresh.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/core/async/scheduler.h"

namespace tovra {

class SyncRefreshFold {
 public:
  static constexpr Duration kQuiet = std::chrono::seconds(2);
  static constexpr Duration kLatest = std::chrono::seconds(15);

  explicit SyncRefreshFold(std::function<void()> refresh);
  ~SyncRefreshFold() { cancel(); }
  SyncRefreshFold(const SyncRefreshFold&) = delete;
  SyncRefreshFold& operator=(const SyncRefreshFold&) = delete;

  // One signal: refreshes later, together with the signals around it.
  void request();
  void cancel();
  bool pending() const { return _timer.has_value(); }

 private:
  void _fire();

  std::function<void()> _refresh;
  Scheduler* _scheduler;
  std::optional<Scheduler::TimerId> _timer;
  std::int64_t _firstRequestMicros = 0;
};

}  // namespace tovra
