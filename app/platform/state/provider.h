// Provider<T>: one value, usually a service object, computed on first read and cached.
//
//   static const auto trackingServiceProvider = Provider<std::shared_ptr<TrackingService>>(
//       [](Ref& ref) {
//         auto service = std::make_shared<TrackingService>(ref.watch(appRepositoryProvider));
//         ref.onDispose([service] { service->dispose(); });
//         return service;
//       },
//       {.name = "trackingServiceProvider"});
//
// It computes again when a provider it watches changes or when it is invalidated; a new value equal to
// the old one (by ==, where T has one) changes nothing downstream. A body that throws makes every read
// rethrow that error until the provider computes again.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "app/platform/state/family.h"
#include "app/platform/state/provider_definition.h"
#include "app/platform/state/provider_element.h"
#include "app/platform/state/provider_error.h"
#include "app/platform/state/ref.h"

namespace tovra {

namespace detail {

template <typename T>
class ProviderDef final : public ProviderDefinition {
 public:
  using Body = std::function<T(Ref&)>;
  ProviderDef(Body body, ProviderOptions options, std::shared_ptr<const FamilyKey> key)
      : ProviderDefinition(std::move(options), std::move(key)), body(std::move(body)) {}
  std::unique_ptr<ElementBase> createElement(ContainerCore& core, DefinitionPtr self) const override;
  const Body body;
};

template <typename T>
class ProviderElement final : public ValueElement<T> {
 public:
  using ValueElement<T>::ValueElement;

 protected:
  void build(Ref& ref) override {
    const auto& definition = static_cast<const ProviderDef<T>&>(this->definition());
    try {
      T value = this->runBody([&] { return definition.body(ref); });
      if (ref.mounted()) this->publish(std::move(value));
    } catch (...) {
      if (ref.mounted()) this->publishError(std::current_exception());
    }
  }
};

template <typename T>
std::unique_ptr<ElementBase> ProviderDef<T>::createElement(ContainerCore& core, DefinitionPtr self) const {
  return std::make_unique<ProviderElement<T>>(core, std::move(self));
}

}  // namespace detail

template <typename T>
class Provider {
 public:
  using Value = T;
  using Body = std::function<T(Ref&)>;
  static constexpr detail::Aspect aspect = detail::Aspect::value;

  template <typename F>
    requires std::is_invocable_r_v<T, F&, Ref&>
  explicit Provider(F body, ProviderOptions options = {})
      : _definition(makeDefinition(toBody(std::move(body)), std::move(options))) {}
  explicit Provider(detail::DefinitionPtr definition) : _definition(std::move(definition)) {}

  // A provider with no value of its own: reading it without an override throws UnimplementedError
  // with `message`.
  static Provider requireOverride(std::string message, ProviderOptions options = {}) {
    return Provider([message](Ref&) -> T { throw UnimplementedError(message); }, std::move(options));
  }

  Override overrideWithValue(T value) const {
    return detail::overrideWithBody(*this, Body([value](Ref&) { return value; }));
  }
  template <typename F>
  Override overrideWith(F body) const {
    return detail::overrideWithBody(*this, toBody(std::move(body)));
  }

  const detail::DefinitionPtr& definition() const { return _definition; }
  static T readFrom(detail::ElementBase& element) { return static_cast<detail::ValueElement<T>&>(element).value(); }

  template <typename F>
  static Body toBody(F body) {
    return Body(std::move(body));
  }
  static detail::DefinitionPtr makeDefinition(Body body, ProviderOptions options,
                                              std::shared_ptr<const detail::FamilyKey> key = nullptr) {
    return std::make_shared<detail::ProviderDef<T>>(std::move(body), std::move(options), std::move(key));
  }

 private:
  detail::DefinitionPtr _definition;
};

template <typename T, typename Arg>
using ProviderFamily = Family<Provider<T>, Arg>;

}  // namespace tovra
