// Ref: what a provider's body gets — its link into the container for this one computation.
//
//   ref.watch(p)      the value of p; this provider computes again when it changes
//   ref.read(p)       the value of p, without depending on it (use in operations, not to compute)
//   ref.listen(p, fn) fn(previous, next) on later changes of p, for as long as this computation lives
//   ref.invalidate(p) / ref.invalidateSelf()
//   ref.onDispose(fn) runs when this computation ends: invalidation, a watched change, disposal. The
//                     callbacks run in reverse order of registration, before the next computation.
//
// A Ref is a cheap handle; copies may be kept (a notifier keeps one for its operations). Once the
// computation is superseded or the provider disposed, the Ref is dead: mounted() is false, watch, read,
// listen and invalidate throw ProviderDisposedError, and onDispose runs its function at once. An async
// body that resumes after being superseded thus stops at its next use of the Ref.
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "app/core/async/ui_thread.h"
#include "app/platform/state/provider_element.h"
#include "app/platform/state/provider_error.h"
#include "app/platform/state/provider_subscription.h"

namespace tovra {

// Anything that can be read or watched: a provider, a family member, or a view of one (p.notifier(),
// p.future()). Value is what reading gives.
template <typename P>
concept ProviderListenable = requires(const P& p, detail::ElementBase& element) {
  typename P::Value;
  { p.definition() } -> std::convertible_to<const detail::DefinitionPtr&>;
  { P::aspect } -> std::convertible_to<detail::Aspect>;
  { P::readFrom(element) } -> std::convertible_to<typename P::Value>;
};

// Providers whose value can be listened to: fn(const Value& previous, const Value& next).
template <typename P>
concept ValueListenable = ProviderListenable<P> && (P::aspect == detail::Aspect::value);

namespace detail {
template <typename V, typename F>
std::shared_ptr<ListenerBase> addValueListener(ElementBase& element, F onChange) {
  static_assert(std::is_invocable_v<F&, const V&, const V&>, "a listener takes (const V& previous, const V& next)");
  auto listener = std::make_shared<Listener<V>>(std::function<void(const V&, const V&)>(std::move(onChange)));
  element.addListener(listener);
  return listener;
}
}  // namespace detail

class Ref {
 public:
  explicit Ref(std::shared_ptr<detail::Computation> computation) : _computation(std::move(computation)) {}

  template <ProviderListenable P>
  typename P::Value watch(const P& provider) const {
    TOVRA_ASSERT_UI_THREAD();
    auto& self = _self();
    detail::ContainerCore::Batch batch(self.core());
    auto& target = self.core().elementFor(provider.definition());
    target.ensureFresh();
    _self().watch(target, P::aspect);  // still ours? refreshing `target` may have superseded us
    return P::readFrom(target);
  }

  template <ProviderListenable P>
  typename P::Value read(const P& provider) const {
    TOVRA_ASSERT_UI_THREAD();
    auto& self = _self();
    detail::ContainerCore::Batch batch(self.core());
    auto& target = self.core().elementFor(provider.definition());
    target.ensureFresh();
    return P::readFrom(target);
  }

  template <ValueListenable P, typename F>
  void listen(const P& provider, F onChange) const {
    TOVRA_ASSERT_UI_THREAD();
    auto& self = _self();
    detail::ContainerCore::Batch batch(self.core());
    auto& target = self.core().elementFor(provider.definition());
    target.ensureFresh();
    auto listener = detail::addValueListener<typename P::Value>(target, std::move(onChange));
    _computation->ownedListeners.push_back(std::move(listener));
  }

  template <ProviderListenable P>
  void invalidate(const P& provider) const {
    TOVRA_ASSERT_UI_THREAD();
    auto& self = _self();
    if (auto* target = self.core().find(provider.definition())) target->markDirty();
  }

  void invalidateSelf() const;
  void onDispose(std::function<void()> fn) const;
  bool mounted() const { return _computation && _computation->element; }

 private:
  detail::ElementBase& _self() const;
  std::shared_ptr<detail::Computation> _computation;
};

}  // namespace tovra
