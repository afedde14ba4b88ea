// Task<T>: a lazily started coroutine that is awaited by exactly one caller.
//
// Everything in the app library runs on the UI thread; a Task is started when it is first awaited (or
// handed to spawn / runUntilComplete) and resumes its awaiter when it finishes, carrying either a value
// or the exception that escaped it.
#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace tovra {

template <typename T = void>
class Task;

namespace detail {

// At the end of a task, control passes to whoever awaited it. A task that finishes while its awaiter is
// still starting it just returns there (the awaiter then continues without suspending), so a loop of
// immediately finishing awaits never deepens the stack, even where tail calls are not guaranteed
// (sanitizer builds). A task that finished later hands over by symmetric transfer.
struct FinalAwaiter {
  bool await_ready() const noexcept { return false; }
  template <typename Promise>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> h) const noexcept {
    auto& p = h.promise();
    if (p.starting) {
      p.finishedWhileStarting = true;
      return std::noop_coroutine();
    }
    return p.continuation ? p.continuation : std::noop_coroutine();
  }
  void await_resume() const noexcept {}
};

struct PromiseBase {
  std::coroutine_handle<> continuation;
  std::exception_ptr error;
  bool starting = false;
  bool finishedWhileStarting = false;

  std::suspend_always initial_suspend() const noexcept { return {}; }
  FinalAwaiter final_suspend() const noexcept { return {}; }
  void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <typename T>
struct TaskPromise : PromiseBase {
  std::optional<T> value;

  Task<T> get_return_object() noexcept;
  template <typename U = T>
    requires std::is_convertible_v<U&&, T>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
  T take() {
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }
};

template <>
struct TaskPromise<void> : PromiseBase {
  Task<void> get_return_object() noexcept;
  void return_void() const noexcept {}
  void take() const {
    if (error) std::rethrow_exception(error);
  }
};

}  // namespace detail

template <typename T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::TaskPromise<T>;
  using Handle = std::coroutine_handle<promise_type>;
  using value_type = T;

  Task() noexcept = default;
  explicit Task(Handle h) noexcept : _handle(h) {}
  Task(Task&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      _destroy();
      _handle = std::exchange(other._handle, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { _destroy(); }

  bool valid() const noexcept { return static_cast<bool>(_handle); }
  bool done() const noexcept { return _handle && _handle.done(); }

  // Awaiting starts the task; the awaiter resumes when it finishes. Await an rvalue: co_await f();
  auto operator co_await() && noexcept {
    struct Awaiter {
      Handle handle;
      bool await_ready() const noexcept { return !handle || handle.done(); }
      bool await_suspend(std::coroutine_handle<> awaiting) noexcept {
        auto& p = handle.promise();
        p.continuation = awaiting;
        p.starting = true;
        handle.resume();
        p.starting = false;
        return !p.finishedWhileStarting;
      }
      T await_resume() { return handle.promise().take(); }
    };
    return Awaiter{_handle};
  }

  // For the drivers (spawn, runUntilComplete, whenAll): the raw handle, still owned by this Task.
  Handle handle() const noexcept { return _handle; }

 private:
  void _destroy() noexcept {
    if (_handle) _handle.destroy();
    _handle = {};
  }
  Handle _handle;
};

namespace detail {
template <typename T>
Task<T> TaskPromise<T>::get_return_object() noexcept {
  return Task<T>{std::coroutine_handle<TaskPromise<T>>::from_promise(*this)};
}
inline Task<void> TaskPromise<void>::get_return_object() noexcept {
  return Task<void>{std::coroutine_handle<TaskPromise<void>>::from_promise(*this)};
}
}  // namespace detail

// A Task that is already finished with `value`; handy for interfaces that are sometimes synchronous.
template <typename T>
Task<std::decay_t<T>> ready(T value) {
  co_return value;
}
inline Task<void> ready() { co_return; }

}  // namespace tovra
