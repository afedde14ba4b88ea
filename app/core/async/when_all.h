// whenAll(tasks): runs the tasks side by side and finishes when all have; the results keep the order of
// the input. If any failed, the first failure (in input order) is rethrown after all have finished.
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "app/core/async/detached.h"
#include "app/core/async/task.h"

namespace tovra {
namespace detail {

template <typename T>
struct WhenAllState {
  using Slot = std::optional<std::conditional_t<std::is_void_v<T>, bool, T>>;
  std::vector<Slot> results;
  std::vector<std::exception_ptr> errors;
  std::size_t remaining = 0;
  std::coroutine_handle<> waiter;

  void finishOne() {
    if (--remaining == 0 && waiter) std::exchange(waiter, {}).resume();
  }
};

template <typename T>
Detached runWhenAllChild(Task<T> task, std::shared_ptr<WhenAllState<T>> state, std::size_t index) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      state->results[index].emplace(true);
    } else {
      state->results[index].emplace(co_await std::move(task));
    }
  } catch (...) {
    state->errors[index] = std::current_exception();
  }
  state->finishOne();
}

template <typename T>
class WhenAllAwaiter {
 public:
  explicit WhenAllAwaiter(std::vector<Task<T>> tasks) : _tasks(std::move(tasks)) {}
  WhenAllAwaiter(const WhenAllAwaiter&) = delete;
  WhenAllAwaiter& operator=(const WhenAllAwaiter&) = delete;
  ~WhenAllAwaiter() {
    if (_state) _state->waiter = {};
  }

  bool await_ready() const noexcept { return _tasks.empty(); }
  bool await_suspend(std::coroutine_handle<> h) {
    _state = std::make_shared<WhenAllState<T>>();
    _state->results.resize(_tasks.size());
    _state->errors.resize(_tasks.size());
    _state->remaining = _tasks.size() + 1;  // +1 until every child has been started
    _state->waiter = h;
    for (std::size_t i = 0; i < _tasks.size(); ++i) runWhenAllChild(std::move(_tasks[i]), _state, i);
    if (--_state->remaining == 0) {
      _state->waiter = {};
      return false;  // all finished synchronously: continue without suspending
    }
    return true;
  }
  auto await_resume() {
    auto state = std::move(_state);
    if (state) {
      for (auto& e : state->errors)
        if (e) std::rethrow_exception(e);
    }
    if constexpr (std::is_void_v<T>) {
      return;
    } else {
      std::vector<T> out;
      if (state) {
        out.reserve(state->results.size());
        for (auto& r : state->results) out.push_back(std::move(*r));
      }
      return out;
    }
  }

 private:
  std::vector<Task<T>> _tasks;
  std::shared_ptr<WhenAllState<T>> _state;
};

}  // namespace detail

template <typename T>
Task<std::conditional_t<std::is_void_v<T>, void, std::vector<T>>> whenAll(std::vector<Task<T>> tasks) {
  co_return co_await detail::WhenAllAwaiter<T>(std::move(tasks));
}

}  // namespace tovra
