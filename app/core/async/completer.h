// Completer<T>: turns a callback-style completion into something a coroutine can co_await.
//
//   Completer<int> done;
//   startThing([done](int v) mutable { done.complete(v); });
//   int v = co_await done.future();
//
// Copies share one state. Completion resumes the waiter from the main loop (never inside the caller's
// callback), so a C library's callback has returned before the coroutine continues. The state is not
// locked: complete on the UI thread (a worker hands its result over with postToMain, or is awaited
// through onWorker).
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "app/core/async/main_loop.h"
#include "app/core/async/ui_thread.h"

namespace tovra {

template <typename T = void>
class Completer {
  using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
  struct State {
    std::optional<Stored> value;
    std::exception_ptr error;
    std::coroutine_handle<> waiter;
    bool done = false;
  };

 public:
  Completer() : _state(std::make_shared<State>()) {}

  bool isCompleted() const { return _state->done; }

  template <typename U = Stored>
  void complete(U&& v) {
    TOVRA_ASSERT_UI_THREAD();
    if (_state->done) return;
    _state->value.emplace(std::forward<U>(v));
    _finish();
  }
  void complete()
    requires std::is_void_v<T>
  {
    complete(true);
  }
  void completeError(std::exception_ptr e) {
    TOVRA_ASSERT_UI_THREAD();
    if (_state->done) return;
    _state->error = std::move(e);
    _finish();
  }

  class Awaiter {
   public:
    explicit Awaiter(std::shared_ptr<State> s) : _s(std::move(s)) {}
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;
    ~Awaiter() {
      if (_s && _s->waiter == _mine) _s->waiter = {};
    }
    bool await_ready() const noexcept { return _s->done; }
    void await_suspend(std::coroutine_handle<> h) {
      if (_s->waiter) throw std::logic_error("Completer awaited twice");
      _mine = h;
      _s->waiter = h;
    }
    T await_resume() {
      if (_s->error) std::rethrow_exception(_s->error);
      if constexpr (!std::is_void_v<T>) return std::move(*_s->value);
    }

   private:
    std::shared_ptr<State> _s;
    std::coroutine_handle<> _mine;
  };

  // Awaited by one coroutine at a time.
  Awaiter future() const { return Awaiter(_state); }

 private:
  void _finish() {
    _state->done = true;
    if (!_state->waiter) return;
    std::weak_ptr<State> weak = _state;
    postToMain([weak] {
      auto s = weak.lock();
      if (!s || !s->waiter) return;
      auto h = std::exchange(s->waiter, {});
      h.resume();
    });
  }
  std::shared_ptr<State> _state;
};

}  // namespace tovra
