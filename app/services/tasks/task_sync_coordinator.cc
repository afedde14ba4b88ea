#include "app/services/tasks/task_sync_coordinator.h"

#include <exception>
#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/async/spawn.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/log_failure.h"
#include "app/services/tasks/task_sync_integration.h"

namespace tovra {

struct TaskSyncCoordinator::State {
  std::shared_ptr<TaskSyncIntegration> integration;
  std::function<void()> onChange;
  std::string tag;
  bool failing = false;  // the last pull that asked failed: its successors stay quiet until one succeeds
};

TaskSyncCoordinator::TaskSyncCoordinator(std::shared_ptr<TaskSyncIntegration> integration, std::function<void()> onChange)
    : _state(std::make_shared<State>()) {
  _state->tag = "TaskSyncCoordinator[" + integration->providerId() + "]";
  _state->integration = std::move(integration);
  _state->onChange = std::move(onChange);
}

void TaskSyncCoordinator::start(Duration firstPullAfter) {
  if (isRunning()) return;
  if (firstPullAfter <= Duration::zero()) return _beginPulls();
  _scheduler = &Scheduler::current();
  _firstPull = _scheduler->schedule(firstPullAfter, [this] {
    _firstPull.reset();
    _beginPulls();
  });
}

void TaskSyncCoordinator::stop() {
  if (_firstPull) _scheduler->cancel(*_firstPull);
  _firstPull.reset();
  _timer.stop();
}

void TaskSyncCoordinator::_beginPulls() {
  _spawnTick();
  _timer = PeriodicTimer(kInterval, [this] { _spawnTick(); });
}

const std::string& TaskSyncCoordinator::tag() const { return _state->tag; }

void TaskSyncCoordinator::_spawnTick() { spawn(_tick(_state), _state->tag); }

Task<void> TaskSyncCoordinator::_tick(std::shared_ptr<State> state) {
  std::shared_ptr<TaskSyncIntegration> integration = state->integration;
  Captured<PullOutcome> outcome = co_await captureFailure(integration->pullRemoteChanges());
  if (outcome.failure) {
    logFailure(state->tag, "pull sync tick failed", outcome.failure);
    co_return;
  }
  switch (outcome.value->kind) {
    case PullOutcome::Kind::skipped:
      co_return;
    case PullOutcome::Kind::failed:
      if (!state->failing) AppLogger::warning(state->tag, "pull failed", outcome.value->reason);
      state->failing = true;
      co_return;
    case PullOutcome::Kind::pulled:
      state->failing = false;
      break;
  }
  try {
    if (state->onChange) state->onChange();
  } catch (const std::exception& e) {
    AppLogger::warning(state->tag, "pull sync tick failed", e.what());
  }
}

}  // namespace tovra
