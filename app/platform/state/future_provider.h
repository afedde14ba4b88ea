// FutureProvider<T>: a value computed by a coroutine — loading, then data or an error (AsyncValue<T>).
//
//   static const auto categoriesProvider = FutureProvider<std::vector<Category>>(
//       [](Ref ref) -> Task<std::vector<Category>> {
//         ref.watch(dashboardRefreshProvider);
//         auto repository = ref.watch(appRepositoryProvider);
//         co_return co_await repository->getAll<Category>(FetchPolicy::localOnly);
//       },
//       {.name = "categoriesProvider"});
//
//   AsyncValue<std::vector<Category>> now = container.read(categoriesProvider);
//   auto categories = co_await container.read(categoriesProvider.future());
//
// The body takes the Ref by value (it is a coroutine). A new computation starts on first read, when a
// watched provider changes, on invalidation and on retry; the state turns loading but keeps the previous
// value. When a computation is superseded its result is dropped, and its Ref is dead from then on.
// Errors are retried by the provider's retry policy (the container's default unless given).
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/async/spawn.h"
#include "app/core/async/task.h"
#include "app/platform/state/async_element.h"
#include "app/platform/state/async_value.h"
#include "app/platform/state/family.h"
#include "app/platform/state/provider_definition.h"
#include "app/platform/state/ref.h"

namespace tovra {

namespace detail {

template <typename T>
class FutureDef final : public ProviderDefinition {
 public:
  using Body = std::function<Task<T>(Ref&)>;
  FutureDef(Body body, ProviderOptions options, std::shared_ptr<const FamilyKey> key)
      : ProviderDefinition(std::move(options), std::move(key)), body(std::move(body)) {}
  std::unique_ptr<ElementBase> createElement(ContainerCore& core, DefinitionPtr self) const override;
  const Body body;
};

template <typename T>
class FutureElement final : public AsyncElement<T> {
 public:
  using AsyncElement<T>::AsyncElement;

 protected:
  void build(Ref& ref) override {
    if (!this->beginComputation(ref)) return;
    auto definition = std::static_pointer_cast<const FutureDef<T>>(this->definitionPtr());
    spawn(_run(this->computation(), std::move(definition)), "ProviderContainer");
  }

 private:
  // Owns the body (the definition) for as long as it runs: the provider may be disposed meanwhile.
  static Task<void> _run(std::shared_ptr<Computation> computation, std::shared_ptr<const FutureDef<T>> definition) {
    Captured<T> outcome = co_await captureFailure(_compute(computation, std::move(definition)));
    auto* element = computation->element;
    if (!element) co_return;  // superseded or disposed: a newer computation owns the state
    auto* self = static_cast<FutureElement*>(element);
    if (outcome.failure) {
      self->settleError(outcome.failure);
    } else {
      self->settleData(std::move(*outcome.value));
    }
  }
  // The body called inside a coroutine, so that a body that throws before it has a task fails too.
  static Task<T> _compute(std::shared_ptr<Computation> computation, std::shared_ptr<const FutureDef<T>> definition) {
    Ref ref(computation);
    co_return co_await definition->body(ref);
  }
};

template <typename T>
std::unique_ptr<ElementBase> FutureDef<T>::createElement(ContainerCore& core, DefinitionPtr self) const {
  return std::make_unique<FutureElement<T>>(core, std::move(self));
}

}  // namespace detail

template <typename T>
class FutureProvider {
 public:
  using Value = AsyncValue<T>;
  using Body = std::function<Task<T>(Ref&)>;
  static constexpr detail::Aspect aspect = detail::Aspect::value;

  template <typename F>
    requires std::is_invocable_r_v<Task<T>, F&, Ref&>
  explicit FutureProvider(F body, ProviderOptions options = {})
      : _definition(makeDefinition(toBody(std::move(body)), std::move(options))) {}
  explicit FutureProvider(detail::DefinitionPtr definition) : _definition(std::move(definition)) {}

  FutureOf<T> future() const { return FutureOf<T>(_definition); }

  template <typename F>
  Override overrideWith(F body) const {
    return detail::overrideWithBody(*this, toBody(std::move(body)));
  }

  const detail::DefinitionPtr& definition() const { return _definition; }
  static AsyncValue<T> readFrom(detail::ElementBase& element) {
    return static_cast<detail::ValueElement<AsyncValue<T>>&>(element).value();
  }

  template <typename F>
  static Body toBody(F body) {
    return Body(std::move(body));
  }
  static detail::DefinitionPtr makeDefinition(Body body, ProviderOptions options,
                                              std::shared_ptr<const detail::FamilyKey> key = nullptr) {
    return std::make_shared<detail::FutureDef<T>>(std::move(body), std::move(options), std::move(key));
  }

 private:
  detail::DefinitionPtr _definition;
};

template <typename T, typename Arg>
using FutureProviderFamily = Family<FutureProvider<T>, Arg>;

}  // namespace tovra
