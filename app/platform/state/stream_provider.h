// StreamProvider<T>: the latest event of a stream — loading until the first event, then data or an
// error (AsyncValue<T>). It subscribes on first read and unsubscribes when it computes afresh or is
// disposed.
//
// Two kinds of body. One names an existing stream to follow:
//
//   StreamProvider<AppLocale>([](Ref& ref) -> Stream<AppLocale>& { return LocaleSettings::localeStream(); });
//
// The other produces the events itself, through a StreamSink, and registers its own cleanup:
//
//   StreamProvider<AuthState>([](Ref& ref, StreamSink<AuthState> sink) {
//     auto subscription = std::make_shared<Stream<AuthEvent>::Subscription>(
//         ref.watch(supabaseServiceProvider)->authStateChanges().listen([sink](const AuthEvent& e) {
//           if (e.failed()) sink.addError(e.error()); else sink.add(e.state());
//         }));
//     ref.onDispose([subscription] { subscription->cancel(); });
//   }, {.name = "authStateProvider", .retry = noRetry});
//
// A sink outliving its subscription (or a superseded one) drops what it is given. p.future() gives the
// next event after (re)subscribing, or the latest one.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "app/core/async/stream.h"
#include "app/platform/state/async_element.h"
#include "app/platform/state/async_value.h"
#include "app/platform/state/family.h"
#include "app/platform/state/provider_definition.h"
#include "app/platform/state/ref.h"

namespace tovra {

template <typename T>
class StreamSink {
 public:
  explicit StreamSink(std::shared_ptr<detail::Computation> computation) : _computation(std::move(computation)) {}

  void add(T value) const {
    if (auto* element = _current()) element->settleData(std::move(value));
  }
  void addError(std::exception_ptr error) const {
    if (auto* element = _current()) element->settleError(std::move(error));
  }
  // The subscription this sink feeds is still the provider's current one.
  bool active() const { return _computation->element != nullptr; }

 private:
  detail::AsyncElement<T>* _current() const {
    return static_cast<detail::AsyncElement<T>*>(_computation->element);
  }
  std::shared_ptr<detail::Computation> _computation;
};

namespace detail {

template <typename T>
class StreamDef final : public ProviderDefinition {
 public:
  using Body = std::function<void(Ref&, StreamSink<T>)>;
  StreamDef(Body body, ProviderOptions options, std::shared_ptr<const FamilyKey> key)
      : ProviderDefinition(std::move(options), std::move(key)), body(std::move(body)) {}
  std::unique_ptr<ElementBase> createElement(ContainerCore& core, DefinitionPtr self) const override;
  const Body body;
};

template <typename T>
class StreamElement final : public AsyncElement<T> {
 public:
  using AsyncElement<T>::AsyncElement;

 protected:
  void build(Ref& ref) override {
    if (!this->beginComputation(ref)) return;
    const auto& definition = static_cast<const StreamDef<T>&>(this->definition());
    StreamSink<T> sink(this->computation());
    try {
      definition.body(ref, sink);
    } catch (...) {
      sink.addError(std::current_exception());
    }
  }
};

template <typename T>
std::unique_ptr<ElementBase> StreamDef<T>::createElement(ContainerCore& core, DefinitionPtr self) const {
  return std::make_unique<StreamElement<T>>(core, std::move(self));
}

}  // namespace detail

template <typename T>
class StreamProvider {
 public:
  using Value = AsyncValue<T>;
  using Body = std::function<void(Ref&, StreamSink<T>)>;
  static constexpr detail::Aspect aspect = detail::Aspect::value;

  template <typename F>
    requires(std::is_invocable_v<F&, Ref&, StreamSink<T>> || std::is_invocable_r_v<Stream<T>&, F&, Ref&>)
  explicit StreamProvider(F body, ProviderOptions options = {})
      : _definition(makeDefinition(toBody(std::move(body)), std::move(options))) {}
  explicit StreamProvider(detail::DefinitionPtr definition) : _definition(std::move(definition)) {}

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
    if constexpr (std::is_invocable_v<F&, Ref&, StreamSink<T>>) {
      return Body(std::move(body));
    } else {
      return Body([body = std::move(body)](Ref& ref, StreamSink<T> sink) {
        Stream<T>& stream = body(ref);
        auto subscription = std::make_shared<typename Stream<T>::Subscription>(
            stream.listen([sink](const T& event) { sink.add(event); }));
        ref.onDispose([subscription] { subscription->cancel(); });
      });
    }
  }
  static detail::DefinitionPtr makeDefinition(Body body, ProviderOptions options,
                                              std::shared_ptr<const detail::FamilyKey> key = nullptr) {
    return std::make_shared<detail::StreamDef<T>>(std::move(body), std::move(options), std::move(key));
  }

 private:
  detail::DefinitionPtr _definition;
};

template <typename T, typename Arg>
using StreamProviderFamily = Family<StreamProvider<T>, Arg>;

}  // namespace tovra
