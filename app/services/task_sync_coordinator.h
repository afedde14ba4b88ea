// TaskSyncCoordinator: keeps one sync integration pulling remote changes, once at start and then every
// 300 seconds, and tells the app after each pull that ran to its end (the provider graph passes a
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

  // Without a timer: starts one pull at once and arms the timer. With one: nothing.
  void start();
  // Cancels the timer; a running pull goes on to its end.
  void stop();
  bool isRunning() const { return _timer.active(); }

  // "TaskSyncCoordinator[" + provider id + "]".
  const std::string& tag() const;

 private:
  struct State;
  static Task<void> _tick(std::shared_ptr<State> state);
  void _spawnTick();

  std::shared_ptr<State> _state;
  PeriodicTimer _timer;
};

}  // namespace tovra
