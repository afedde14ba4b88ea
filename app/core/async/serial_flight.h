// SerialFlight<T>: one call at a time; callers arriving while one runs share the next run.
//
// The first caller of run() starts the work at once. A caller that arrives while it runs joins the run
// queued behind it (queuing one when there is none); that run starts when the current one has ended, and
// every caller that joined it gets its outcome. A caller arriving once the queued run has started queues
// a new one. So the work never overlaps itself, and a change seen while a run was in progress is looked
// at again by a run that started after it.
//
// As with SingleFlight, a caller arrives when it calls; a run is started by the first of its tasks to be
// awaited. UI thread only. Runs hold the shared state, so the owner may go away while one runs.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/core/async/completer.h"
#include "app/core/async/single_flight.h"
#include "app/core/async/task.h"

namespace tovra {

template <typename T>
class SerialFlight {
 public:
  Task<T> run(std::function<Task<T>()> start) {
    if (!_state->running && !_state->queued) return _fly(Turn(_state), std::move(start));
    if (!_state->queued) _state->queued = std::make_shared<SingleFlight<T>>();
    std::shared_ptr<SingleFlight<T>> queued = _state->queued;
    return queued->run([state = _state, queued, start = std::move(start)] { return _queue(state, queued, start); });
  }
  bool running() const { return _state->running; }

 private:
  struct State {
    bool running = false;
    std::vector<Completer<void>> idle;  // woken when the running call ends
    std::shared_ptr<SingleFlight<T>> queued;
  };

  // Held by the call that runs, from the moment it is made until its task is gone.
  class Turn {
   public:
    explicit Turn(std::shared_ptr<State> state) : _state(std::move(state)) { _state->running = true; }
    Turn(Turn&& other) noexcept : _state(std::move(other._state)) {}
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    Turn& operator=(Turn&&) = delete;
    ~Turn() {
      if (!_state) return;
      _state->running = false;
      std::vector<Completer<void>> idle = std::move(_state->idle);
      _state->idle.clear();
      for (Completer<void>& waiter : idle) waiter.complete();
    }

   private:
    std::shared_ptr<State> _state;
  };

  static Task<T> _fly(Turn turn, std::function<Task<T>()> start) { co_return co_await start(); }

  static Task<T> _queue(std::shared_ptr<State> state, std::shared_ptr<SingleFlight<T>> queued,
                        std::function<Task<T>()> start) {
    while (state->running) {
      Completer<void> idle;
      state->idle.push_back(idle);
      co_await idle.future();
    }
    if (state->queued == queued) state->queued.reset();  // later arrivals queue behind this run
    Task<T> flight = _fly(Turn(state), std::move(start));
    co_return co_await std::move(flight);
  }

  std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace tovra
