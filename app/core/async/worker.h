// Blocking work off the UI thread.
//
//   auto count = [path] { return countLines(path); };   // named first: see below
//   int n = co_await onWorker(std::move(count));
//
// g++ 12 destroys twice a lambda temporary with non-trivial captures that sits inside a co_await
// expression (co_await onWorker([s] { ... }) with a std::string or shared_ptr capture corrupts memory).
// Bind such a lambda to a local first. Captureless lambdas, or ones capturing only pointers and
// numbers, are safe inline. The sanitizer build catches violations.
//
// The function runs on another thread, takes its inputs by value and touches no app state; the awaiting
// coroutine resumes on the UI thread with its result or its exception. If the coroutine is destroyed
// meanwhile, the result is dropped.
#pragma once

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/core/async/main_loop.h"

namespace tovra {

class Executor {
 public:
  virtual ~Executor() = default;
  virtual void post(std::function<void()> job) = 0;
};

// Runs posted jobs on its own threads, in order of posting. Destruction finishes queued jobs, then joins.
class ThreadExecutor : public Executor {
 public:
  ThreadExecutor(std::string name, unsigned threadCount);
  ~ThreadExecutor() override;
  ThreadExecutor(const ThreadExecutor&) = delete;
  ThreadExecutor& operator=(const ThreadExecutor&) = delete;

  void post(std::function<void()> job) override;
  bool onOwnThread() const;

 private:
  void _run();
  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<std::function<void()>> _jobs;
  bool _stopping = false;
  std::string _name;
  std::vector<std::thread> _threads;
};

// One thread, so jobs run strictly one after another (a database connection's home).
class SerialExecutor final : public ThreadExecutor {
 public:
  explicit SerialExecutor(std::string name) : ThreadExecutor(std::move(name), 1) {}
};

// The process-wide pool behind onWorker(). Process-wide because every layer hands work to it, and jobs
// still post their results while the process exits.
Executor& workerPool();

namespace detail {

template <typename R>
struct WorkState {
  std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> value;
  std::exception_ptr error;
  std::coroutine_handle<> waiter;
  bool cancelled = false;  // UI thread only
};

template <typename F>
class RunOnAwaiter {
 public:
  using R = std::invoke_result_t<F&>;

  RunOnAwaiter(Executor& executor, F fn) : _executor(&executor), _fn(std::move(fn)) {}
  RunOnAwaiter(const RunOnAwaiter&) = delete;
  RunOnAwaiter& operator=(const RunOnAwaiter&) = delete;
  ~RunOnAwaiter() {
    if (_state) _state->cancelled = true;
  }

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    _state = std::make_shared<WorkState<R>>();
    _state->waiter = h;
    auto state = _state;
    auto pending = std::make_shared<PendingWork>();
    _executor->post([state, pending, fn = std::move(_fn)]() mutable {
      try {
        if constexpr (std::is_void_v<R>) {
          fn();
          state->value.emplace(true);
        } else {
          state->value.emplace(fn());
        }
      } catch (...) {
        state->error = std::current_exception();
      }
      postToMain([state, pending] {
        pending->release();
        if (!state->cancelled) state->waiter.resume();
      });
    });
  }
  R await_resume() {
    auto state = std::move(_state);
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<R>) return std::move(*state->value);
  }

 private:
  Executor* _executor;
  F _fn;
  std::shared_ptr<WorkState<R>> _state;
};

}  // namespace detail

template <typename F>
detail::RunOnAwaiter<std::decay_t<F>> runOn(Executor& executor, F&& fn) {
  return detail::RunOnAwaiter<std::decay_t<F>>(executor, std::forward<F>(fn));
}

template <typename F>
detail::RunOnAwaiter<std::decay_t<F>> onWorker(F&& fn) {
  return detail::RunOnAwaiter<std::decay_t<F>>(workerPool(), std::forward<F>(fn));
}

}  // namespace tovra
