// The awaitable outcome of an asynchronous provider (internal): resolved once, awaited by any number of
// coroutines, each resumed from the main loop.
#pragma once

#include <algorithm>
#include <coroutine>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "app/core/async/main_loop.h"
#include "app/core/async/task.h"
#include "app/platform/state/provider_subscription.h"

namespace tovra::detail {

template <typename T>
class Outcome : public std::enable_shared_from_this<Outcome<T>> {
 public:
  bool done() const { return _done; }

  void resolve(std::shared_ptr<const T> value, std::exception_ptr error) {
    if (_done) return;
    _done = true;
    _value = std::move(value);
    _error = std::move(error);
    if (_waiters.empty()) return;
    std::weak_ptr<Outcome> weak = this->shared_from_this();
    postToMain([weak] {
      auto self = weak.lock();  // held while waiters run: the last one may drop every other owner
      if (!self) return;
      while (!self->_waiters.empty()) {
        auto waiter = self->_waiters.front();
        self->_waiters.erase(self->_waiters.begin());
        waiter.resume();
      }
    });
  }

  T take() const {
    if (_error) std::rethrow_exception(_error);
    return *_value;
  }

  class Awaiter {
   public:
    explicit Awaiter(std::shared_ptr<Outcome> outcome) : _outcome(std::move(outcome)) {}
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;
    // A coroutine destroyed while waiting is never resumed.
    ~Awaiter() {
      if (_mine) std::erase(_outcome->_waiters, _mine);
    }
    bool await_ready() const noexcept { return _outcome->_done; }
    void await_suspend(std::coroutine_handle<> h) {
      _mine = h;
      _outcome->_waiters.push_back(h);
    }
    void await_resume() noexcept { _mine = {}; }

   private:
    std::shared_ptr<Outcome> _outcome;
    std::coroutine_handle<> _mine;
  };

 private:
  bool _done = false;
  std::shared_ptr<const T> _value;
  std::exception_ptr _error;
  std::vector<std::coroutine_handle<>> _waiters;
};

// `keepAlive` holds an auto-dispose provider while its value is awaited.
template <typename T>
Task<T> awaitOutcome(std::shared_ptr<Outcome<T>> outcome, ProviderSubscription keepAlive) {
  typename Outcome<T>::Awaiter awaiter(outcome);
  co_await awaiter;
  co_return outcome->take();
}

}  // namespace tovra::detail
