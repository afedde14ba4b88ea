// ProviderSubscription: a listener on a provider, ended when cancelled or destroyed.
//
// While it is active the provider stays alive and is kept up to date. It may outlive its container.
#pragma once

#include <memory>

#include "app/platform/state/provider_element.h"

namespace tovra {

class [[nodiscard]] ProviderSubscription {
 public:
  ProviderSubscription() = default;
  explicit ProviderSubscription(std::shared_ptr<detail::ListenerBase> listener) : _listener(std::move(listener)) {}
  ProviderSubscription(ProviderSubscription&& other) noexcept = default;
  ProviderSubscription& operator=(ProviderSubscription&& other) noexcept {
    if (this != &other) {
      cancel();
      _listener = std::move(other._listener);
    }
    return *this;
  }
  ProviderSubscription(const ProviderSubscription&) = delete;
  ProviderSubscription& operator=(const ProviderSubscription&) = delete;
  ~ProviderSubscription() { cancel(); }

  void cancel();
  // Still attached to a live provider.
  bool active() const { return _listener && _listener->element; }

 private:
  std::shared_ptr<detail::ListenerBase> _listener;
};

namespace detail {
// A listener that only keeps `element` alive (an awaited future of an auto-dispose provider).
ProviderSubscription keepAlive(ElementBase& element);
}  // namespace detail

}  // namespace tovra
