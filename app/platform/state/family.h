// Family<P, Arg>: a provider per argument. family(arg) is a provider of kind P; equal arguments (by ==)
// give the same provider, so `yearActivityProvider(2026)` read twice computes once.
//
//   static const auto yearActivityProvider = FutureProviderFamily<YearActivity, int>(
//       [](Ref ref, int year) -> Task<YearActivity> { ... }, {.name = "yearActivityProvider"});
//   container.read(yearActivityProvider(2026));
//
// The body is P's body with the argument after the Ref. Arg must be copyable and have ==; a std::hash
// for it makes lookups faster. Each member lives, computes and is disposed on its own; the options
// (name, auto-dispose, retry) apply to every member. Override the family as a whole, with
// family.overrideWith(body).
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "app/platform/state/provider_definition.h"

namespace tovra {

class Ref;

template <typename P, typename Arg>
class Family {
 public:
  template <typename F>
  explicit Family(F body, ProviderOptions options = {})
      : _shared(std::make_shared<const Shared>(Shared{std::move(options), makeBinder(std::move(body))})) {}

  P operator()(Arg arg) const {
    auto key = std::make_shared<const detail::FamilyArgKey<Arg>>(_shared, arg);
    return P(P::makeDefinition(_shared->bind(arg), _shared->options, std::move(key)));
  }

  template <typename F>
  Override overrideWith(F body) const {
    Bind bind = makeBinder(std::move(body));
    return Override(_shared.get(), _shared->options.name.empty() ? "family" : _shared->options.name,
                    [bind](const detail::DefinitionPtr& original) {
                      const auto& key = static_cast<const detail::FamilyArgKey<Arg>&>(*original->familyKey);
                      return P::makeDefinition(bind(key.arg), original->options, original->familyKey);
                    });
  }

 private:
  using Bind = std::function<typename P::Body(const Arg&)>;
  struct Shared {
    ProviderOptions options;
    Bind bind;
  };

  // P's body for one argument: the family body with the argument put after the Ref.
  template <typename F>
  static Bind makeBinder(F body) {
    return [body = std::move(body)](const Arg& arg) -> typename P::Body {
      return P::toBody([body, arg](Ref& ref, auto&&... rest)
                           -> decltype(body(ref, arg, std::forward<decltype(rest)>(rest)...)) {
        return body(ref, arg, std::forward<decltype(rest)>(rest)...);
      });
    };
  }

  std::shared_ptr<const Shared> _shared;
};

}  // namespace tovra
