// StateProvider<T>: a state anybody may set, starting from what the body returns.
//
//   static const auto settingsSectionProvider =
//       StateProvider<SettingsSection>([](Ref&) { return SettingsSection::general; });
//   container.read(settingsSectionProvider.notifier()).set(SettingsSection::privacy);
//
// It is a NotifierProvider of StateController<T>: the body runs again (and the state starts over) when a
// watched provider changes or the provider is invalidated.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "app/platform/state/notifier.h"
#include "app/platform/state/notifier_provider.h"

namespace tovra {

template <typename T>
class StateProvider : public NotifierProvider<StateController<T>> {
  using Base = NotifierProvider<StateController<T>>;

 public:
  using Body = typename Base::Body;

  template <typename F>
    requires std::is_invocable_r_v<T, F&, Ref&>
  explicit StateProvider(F initial, ProviderOptions options = {})
      : Base(Base::makeDefinition(toBody(std::move(initial)), std::move(options))) {}
  explicit StateProvider(detail::DefinitionPtr definition) : Base(std::move(definition)) {}

  template <typename F>
  Override overrideWith(F initial) const {
    return detail::overrideWithBody(*this, toBody(std::move(initial)));
  }

  template <typename F>
  static Body toBody(F initial) {
    return Body([initial = std::move(initial)](Ref& ref) { return std::make_shared<StateController<T>>(initial(ref)); });
  }
};

template <typename T, typename Arg>
using StateProviderFamily = Family<StateProvider<T>, Arg>;

}  // namespace tovra
