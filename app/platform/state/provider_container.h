// ProviderContainer: the one place where the app's providers live. Created once at start-up (tests make
// their own), it creates each provider's value on first use and keeps it until the provider is
// invalidated, a watched provider changes, or the container ends.
//
//   ProviderContainer container({sharedPreferencesProvider.overrideWithValue(store.get())});
//   auto service = container.read(trackingServiceProvider);
//   auto subscription = container.listen(authStateProvider, [](const AsyncValue<AuthState>& previous,
//                                                             const AsyncValue<AuthState>& next) { ... });
//   container.invalidate(todaySessionsProvider);
//
// Recomputation: invalidation (or a change of something watched) disposes a provider's value at once,
// running its disposal callbacks; the new value is computed on the next read, or immediately, before
// the invalidating call returns, when somebody listens to the provider directly or through watchers.
// Watchers never see a mix of old and new inputs, and recompute only when a value they watch really
// changed (by ==, where the type has one).
//
// Listeners hear later changes only, as (previous, next); a listener that throws is logged. Reads give
// values by copy (AsyncValue copies share their value), and p.notifier() gives a reference to the
// notifier, valid while the provider keeps it. Everything runs on the UI thread: in debug builds a call
// from another thread aborts (TOVRA_ASSERT_UI_THREAD), as does a provider body or Ref use there.
//
// Destroying the container (or dispose()) disposes every provider, watchers before what they watch and
// otherwise newest first; subscriptions and Refs that outlive it go quiet.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/core/async/ui_thread.h"
#include "app/platform/state/provider_definition.h"
#include "app/platform/state/provider_element.h"
#include "app/platform/state/provider_subscription.h"
#include "app/platform/state/ref.h"
#include "app/platform/state/retry_policy.h"

namespace tovra {

class ProviderContainer {
 public:
  // `overrides` replace chosen providers' bodies in this container (each provider at most once).
  // `defaultRetry` is the retry policy of asynchronous providers that do not set their own.
  explicit ProviderContainer(std::vector<Override> overrides = {}, RetryPolicy defaultRetry = tovra::defaultRetry);
  ~ProviderContainer();
  ProviderContainer(const ProviderContainer&) = delete;
  ProviderContainer& operator=(const ProviderContainer&) = delete;

  // The provider's current value, computing it if needed. Rethrows the error of a body that failed.
  template <ProviderListenable P>
  typename P::Value read(const P& provider) {
    TOVRA_ASSERT_UI_THREAD();
    detail::ContainerCore::Batch batch(*_core);
    auto& element = _core->elementFor(provider.definition());
    element.ensureFresh();
    return P::readFrom(element);
  }

  // Calls onChange(previous, next) on every later change of the provider's value (not now), and keeps
  // the provider alive and up to date while the subscription lasts.
  template <ValueListenable P, typename F>
  [[nodiscard]] ProviderSubscription listen(const P& provider, F onChange) {
    TOVRA_ASSERT_UI_THREAD();
    detail::ContainerCore::Batch batch(*_core);
    auto& element = _core->elementFor(provider.definition());
    element.ensureFresh();
    return ProviderSubscription(detail::addValueListener<typename P::Value>(element, std::move(onChange)));
  }

  // Disposes the provider's value; see the top of this file for when it is computed again. A provider
  // that was never read is left alone.
  template <ProviderListenable P>
  void invalidate(const P& provider) {
    TOVRA_ASSERT_UI_THREAD();
    if (auto* element = _core->find(provider.definition())) element->markDirty();
  }

  // invalidate, then read.
  template <ProviderListenable P>
  typename P::Value refresh(const P& provider) {
    invalidate(provider);
    return read(provider);
  }

  // Disposes every provider now, as destruction does, while the views over the container may still
  // exist (the app's shutdown). Later reads throw ProviderDisposedError; a second call does nothing.
  void dispose() { _core->disposeAll(); }

  // Whether the provider currently has a value (or a computation) in this container.
  template <ProviderListenable P>
  bool exists(const P& provider) const {
    TOVRA_ASSERT_UI_THREAD();
    return _core->find(provider.definition()) != nullptr;
  }

 private:
  std::shared_ptr<detail::ContainerCore> _core;
};

}  // namespace tovra
