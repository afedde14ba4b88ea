// TaskSyncCoordinator: keeps one sync integration pulling remote changes, once at start (or after the
// delay start is given) and then every 300 seconds from that first pull, and tells the app after each pull that ran to its end (the provider graph passes a
// callback that raises the refresh counter).
//
// A pull that failed (no response, a failed status) is not followed by the callback; the first failure
// of a run of them is logged once, with its reason only ("status 503", "no response"). A pull or a
// callback that throws is logged as "pull sync tick failed" each time. The timer never waits for a pull:
// pulls of one integration are serialised by the integration itself. UI thread only; a pull still
// running when the coordinator goes away finishes on its own.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/scheduler.h"
#include "app/core/async/task.h"

namespace tovra {

class TaskSyncIntegration;

class TaskSyncCoordinator {
 public:
  static constexpr Duration kInterval = std::chrono::seconds(300);

  TaskSyncCoordinator(std::shared_ptr<TaskSyncIntegration> integration, std::function<void()> onChange);
  ~TaskSyncCoordinator() { stop(); }
  TaskSyncCoordinator(const TaskSyncCoordinator&) = delete;
  TaskSyncCoordinator& operator=(const TaskSyncCoordinator&) = delete;

  // While stopped: the first pull after `firstPullAfter` (at once for zero), then the period from there.
  // While running: nothing.
  void start(Duration firstPullAfter = Duration::zero());
  // Cancels the timers; a running pull goes on to its end.
  void stop();
  bool isRunning() const { return _firstPull.has_value() || _timer.active(); }

  // "TaskSyncCoordinator[" + provider id + "]".
  const std::string& tag() const;

 private:
  struct State;
  static Task<void> _tick(std::shared_ptr<State> state);
  void _spawnTick();
  void _beginPulls();

  std::shared_ptr<State> _state;
  Scheduler* _scheduler = nullptr;  // the one the first pull's timer is on
  std::optional<Scheduler::TimerId> _firstPull;
  PeriodicTimer _timer;
};

}  // namespace tovra
