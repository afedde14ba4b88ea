// NotifierProvider<N>: a provider whose value is the state of a notifier N (a Notifier<S>).
//
//   static const auto trackingStateProvider = NotifierProvider<TrackingStateNotifier>(
//       [](Ref& ref) {
//         return std::make_shared<TrackingStateNotifier>(ref, ref.watch(trackingServiceProvider));
//       },
//       {.name = "trackingStateProvider"});
//
//   bool on = container.read(trackingStateProvider);                        // the state
//   co_await container.read(trackingStateProvider.notifier()).toggleTracking();  // the notifier
//
// The body makes the notifier (a shared_ptr or unique_ptr to N); it runs on first read and again when a
// watched provider changes or the provider is invalidated, each time making a new notifier. Watching
// p.notifier() depends on the notifier object only, not on its state.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "app/platform/state/family.h"
#include "app/platform/state/notifier.h"
#include "app/platform/state/provider_definition.h"
#include "app/platform/state/provider_element.h"
#include "app/platform/state/ref.h"

namespace tovra {

namespace detail {

template <typename N>
class NotifierDef final : public ProviderDefinition {
 public:
  using Body = std::function<std::shared_ptr<N>(Ref&)>;
  NotifierDef(Body body, ProviderOptions options, std::shared_ptr<const FamilyKey> key)
      : ProviderDefinition(std::move(options), std::move(key)), body(std::move(body)) {}
  std::unique_ptr<ElementBase> createElement(ContainerCore& core, DefinitionPtr self) const override;
  const Body body;
};

template <typename N>
class NotifierElement final : public ValueElement<typename N::State> {
 public:
  using ValueElement<typename N::State>::ValueElement;

  N& notifier() {
    this->value();  // rethrows the error of a body that failed
    return *_notifier;
  }

 protected:
  void build(Ref& ref) override {
    const auto& definition = static_cast<const NotifierDef<N>&>(this->definition());
    std::shared_ptr<N> made;
    try {
      made = this->runBody([&] { return definition.body(ref); });
      if (!made) throw std::logic_error(definition.displayName() + " made no notifier");
    } catch (...) {
      if (ref.mounted()) this->publishError(std::current_exception());
      return;
    }
    if (!ref.mounted()) return;
    _notifier = std::move(made);
    _notifier->_changed = [this] { this->publish(_notifier->state()); };
    this->publish(_notifier->state());
    if (!this->isFirstBuild()) this->notifyDependents(Aspect::handle);
  }
  void computationEnded() override {
    if (!_notifier) return;
    _notifier->_changed = nullptr;
    _notifier.reset();
  }

 private:
  std::shared_ptr<N> _notifier;
};

template <typename N>
std::unique_ptr<ElementBase> NotifierDef<N>::createElement(ContainerCore& core, DefinitionPtr self) const {
  return std::make_unique<NotifierElement<N>>(core, std::move(self));
}

}  // namespace detail

// p.notifier(): reads give the notifier object.
template <typename N>
class NotifierOf {
 public:
  using Value = N&;
  static constexpr detail::Aspect aspect = detail::Aspect::handle;
  explicit NotifierOf(detail::DefinitionPtr definition) : _definition(std::move(definition)) {}
  const detail::DefinitionPtr& definition() const { return _definition; }
  static N& readFrom(detail::ElementBase& element) {
    return static_cast<detail::NotifierElement<N>&>(element).notifier();
  }

 private:
  detail::DefinitionPtr _definition;
};

template <typename N>
class NotifierProvider {
 public:
  using State = typename N::State;
  using Value = State;
  using Body = std::function<std::shared_ptr<N>(Ref&)>;
  static constexpr detail::Aspect aspect = detail::Aspect::value;

  template <typename F>
    requires std::is_invocable_v<F&, Ref&>
  explicit NotifierProvider(F body, ProviderOptions options = {})
      : _definition(makeDefinition(toBody(std::move(body)), std::move(options))) {}
  explicit NotifierProvider(detail::DefinitionPtr definition) : _definition(std::move(definition)) {}

  NotifierOf<N> notifier() const { return NotifierOf<N>(_definition); }

  template <typename F>
  Override overrideWith(F body) const {
    return detail::overrideWithBody(*this, toBody(std::move(body)));
  }

  const detail::DefinitionPtr& definition() const { return _definition; }
  static State readFrom(detail::ElementBase& element) {
    return static_cast<detail::ValueElement<State>&>(element).value();
  }

  // Accepts bodies that return a shared_ptr or a unique_ptr to N.
  template <typename F>
  static Body toBody(F body) {
    return Body([body = std::move(body)](Ref& ref) { return std::shared_ptr<N>(body(ref)); });
  }
  static detail::DefinitionPtr makeDefinition(Body body, ProviderOptions options,
                                              std::shared_ptr<const detail::FamilyKey> key = nullptr) {
    return std::make_shared<detail::NotifierDef<N>>(std::move(body), std::move(options), std::move(key));
  }

 private:
  detail::DefinitionPtr _definition;
};

template <typename N, typename Arg>
using NotifierProviderFamily = Family<NotifierProvider<N>, Arg>;

}  // namespace tovra
