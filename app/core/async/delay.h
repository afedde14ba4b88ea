// co_await delay(d): resumes on the UI thread after `d` on the current scheduler.
#pragma once

#include <coroutine>

#include "app/core/async/scheduler.h"

namespace tovra {

class DelayAwaiter {
 public:
  explicit DelayAwaiter(Duration d) : _duration(d), _scheduler(&Scheduler::current()) {}
  DelayAwaiter(const DelayAwaiter&) = delete;
  DelayAwaiter& operator=(const DelayAwaiter&) = delete;
  // A coroutine destroyed while waiting must not be resumed later.
  ~DelayAwaiter() {
    if (_timer) _scheduler->cancel(_timer);
  }

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    _timer = _scheduler->schedule(_duration, [this, h] {
      _timer = 0;
      h.resume();
    });
  }
  void await_resume() const noexcept {}

 private:
  Duration _duration;
  Scheduler* _scheduler;
  Scheduler::TimerId _timer = 0;
};

inline DelayAwaiter delay(Duration d) { return DelayAwaiter(d); }

}  // namespace tovra
