// Notifier<S>: an object that owns a state value and tells the container when it replaces it.
//
//   class TrackingStateNotifier : public Notifier<bool> {
//    public:
//     TrackingStateNotifier(Ref ref, std::shared_ptr<TrackingService> service)
//         : Notifier(service->isSampling()), _ref(ref), _service(std::move(service)) {}
//     Task<void> stopTracking();  // ... setState(false); _ref.invalidate(todaySessionsProvider); ...
//   };
//
// States are values: setState replaces the state, and a value equal to the current one (by ==, where S
// has one) notifies nobody. Watchers and listeners hear of a change before setState returns, on the UI
// thread, the only one setState may run on.
//
// The provider owns its notifier and drops it when it computes afresh or is disposed; after that
// mounted() is false and setState only changes the object itself. An operation that may outlive its
// provider (a coroutine awaiting a service) checks mounted() after its waits.
#pragma once

#include <functional>
#include <utility>

#include "app/core/async/ui_thread.h"
#include "app/platform/state/value_equality.h"

namespace tovra {

namespace detail {
template <typename N>
class NotifierElement;
}  // namespace detail

template <typename S>
class Notifier {
 public:
  using State = S;

  virtual ~Notifier() = default;
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  const S& state() const { return _state; }
  bool mounted() const { return static_cast<bool>(_changed); }

 protected:
  explicit Notifier(S initial) : _state(std::move(initial)) {}

  void setState(S next) {
    TOVRA_ASSERT_UI_THREAD();
    if (detail::sameValue(_state, next)) return;
    _state = std::move(next);
    if (!_changed) return;
    auto changed = _changed;  // what it triggers may drop this notifier
    changed();
  }

 private:
  template <typename N>
  friend class detail::NotifierElement;
  S _state;
  std::function<void()> _changed;
};

// The notifier of a StateProvider: a state anybody may set.
template <typename T>
class StateController final : public Notifier<T> {
 public:
  explicit StateController(T initial) : Notifier<T>(std::move(initial)) {}
  void set(T value) { this->setState(std::move(value)); }
  template <typename F>
  void update(F change) {
    set(change(this->state()));
  }
};

}  // namespace tovra
