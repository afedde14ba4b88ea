// Stream<T>: a broadcast stream of events (authentication changes, locale changes, window updates).
//
// Listeners added before an event receive it synchronously, in the order they subscribed; listeners
// added later see only later events. A Subscription ends its listener when cancelled or destroyed, and
// may outlive the Stream.
#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/core/async/main_loop.h"
#include "app/core/async/ui_thread.h"

namespace tovra {

template <typename T>
class Stream {
  struct Listener {
    std::function<void(const T&)> onEvent;
    bool active = true;
  };
  struct Core {
    std::vector<std::shared_ptr<Listener>> listeners;
  };

 public:
  class Subscription {
   public:
    Subscription() = default;
    Subscription(std::weak_ptr<Core> core, std::shared_ptr<Listener> listener)
        : _core(std::move(core)), _listener(std::move(listener)) {}
    Subscription(Subscription&& other) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept {
      if (this != &other) {
        cancel();
        _core = std::move(other._core);
        _listener = std::move(other._listener);
      }
      return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
      if (!_listener) return;
      _listener->active = false;
      if (auto core = _core.lock()) std::erase(core->listeners, _listener);
      _listener.reset();
    }
    bool active() const { return _listener && _listener->active; }

   private:
    std::weak_ptr<Core> _core;
    std::shared_ptr<Listener> _listener;
  };

  Stream() : _core(std::make_shared<Core>()) {}
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  [[nodiscard]] Subscription listen(std::function<void(const T&)> onEvent) {
    auto listener = std::make_shared<Listener>(Listener{std::move(onEvent)});
    _core->listeners.push_back(listener);
    return Subscription(_core, listener);
  }

  // On the UI thread, where the listeners live.
  void add(const T& event) {
    TOVRA_ASSERT_UI_THREAD();
    auto core = _core;  // a listener may destroy the Stream's owner
    auto snapshot = core->listeners;
    for (const auto& listener : snapshot)
      if (listener->active) listener->onEvent(event);
  }

  std::size_t listenerCount() const { return _core->listeners.size(); }

  // co_await stream.next(): the next event added after this point.
  class NextAwaiter {
   public:
    explicit NextAwaiter(Stream& s) : _stream(&s) {}
    NextAwaiter(const NextAwaiter&) = delete;
    NextAwaiter& operator=(const NextAwaiter&) = delete;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
      auto slot = _value;
      _subscription = _stream->listen([slot, h, this](const T& event) {
        if (slot->has_value()) return;
        slot->emplace(event);
        _subscription.cancel();
        postToMain([h] { h.resume(); });
      });
    }
    T await_resume() { return std::move(**_value); }

   private:
    Stream* _stream;
    std::shared_ptr<std::optional<T>> _value = std::make_shared<std::optional<T>>();
    Subscription _subscription;
  };
  NextAwaiter next() { return NextAwaiter(*this); }

 private:
  std::shared_ptr<Core> _core;
};

}  // namespace tovra
