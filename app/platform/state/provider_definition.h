// What a provider is, as the container sees it: its options and a definition that makes its element.
//
// Provider objects are cheap handles to one shared definition, so a copy is the same provider. A family
// member's definition carries the family and the argument, and members with equal arguments are the
// same provider however often the family is called.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/platform/state/retry_policy.h"

namespace tovra {

struct ProviderOptions {
  // Names the provider in error messages.
  std::string name;
  // Dispose the provider's value once nothing listens to or watches it (checked on the next loop turn).
  bool autoDispose = false;
  // Asynchronous providers only; empty: the container's default (see retry_policy.h).
  RetryPolicy retry;
};

namespace detail {

class ContainerCore;
class ElementBase;

// What a dependency watches: the provider's value, or its handle (the notifier object, or the future of
// the running computation), which changes only when the provider is computed afresh.
enum class Aspect { value, handle };

struct FamilyKey {
  explicit FamilyKey(std::shared_ptr<const void> family) : family(std::move(family)) {}
  virtual ~FamilyKey() = default;
  // Called only for keys of the same family (and so of the same argument type).
  virtual bool sameArgument(const FamilyKey& other) const = 0;
  virtual std::size_t argumentHash() const = 0;

  std::shared_ptr<const void> family;
};

template <typename Arg>
struct FamilyArgKey final : FamilyKey {
  FamilyArgKey(std::shared_ptr<const void> family, Arg arg) : FamilyKey(std::move(family)), arg(std::move(arg)) {}
  bool sameArgument(const FamilyKey& other) const override {
    return static_cast<bool>(arg == static_cast<const FamilyArgKey&>(other).arg);
  }
  std::size_t argumentHash() const override {
    if constexpr (requires(const Arg& a) { std::hash<Arg>{}(a); }) {
      return std::hash<Arg>{}(arg);
    } else {
      return 0;  // no hash: equal arguments still meet, by ==
    }
  }
  Arg arg;
};

class ProviderDefinition {
 public:
  ProviderDefinition(ProviderOptions options, std::shared_ptr<const FamilyKey> familyKey)
      : options(std::move(options)), familyKey(std::move(familyKey)) {}
  virtual ~ProviderDefinition() = default;

  virtual std::unique_ptr<ElementBase> createElement(ContainerCore& core,
                                                     std::shared_ptr<const ProviderDefinition> self) const = 0;

  // What an override names: the provider itself, or its whole family.
  const void* overrideTarget() const { return familyKey ? familyKey->family.get() : this; }
  std::string displayName() const { return options.name.empty() ? "provider" : options.name; }

  const ProviderOptions options;
  const std::shared_ptr<const FamilyKey> familyKey;  // null outside families
};

using DefinitionPtr = std::shared_ptr<const ProviderDefinition>;

}  // namespace detail

// Replaces a provider's body in one container: made by provider.overrideWith(...) or
// overrideWithValue(...), handed to the ProviderContainer's constructor.
class Override {
 public:
  using Replace = std::function<detail::DefinitionPtr(const detail::DefinitionPtr& original)>;
  Override(const void* target, std::string name, Replace replace)
      : _target(target), _name(std::move(name)), _replace(std::move(replace)) {}

  const void* target() const { return _target; }
  const std::string& name() const { return _name; }
  detail::DefinitionPtr apply(const detail::DefinitionPtr& original) const { return _replace(original); }

 private:
  const void* _target;
  std::string _name;
  Replace _replace;
};

namespace detail {

// provider.overrideWith(body) for every kind: the same provider, another body.
template <typename P>
Override overrideWithBody(const P& provider, typename P::Body body) {
  const DefinitionPtr& definition = provider.definition();
  if (definition->familyKey)
    throw std::logic_error(definition->displayName() + ": override the whole family, not one member");
  return Override(definition->overrideTarget(), definition->displayName(),
                  [body = std::move(body)](const DefinitionPtr& original) {
                    return P::makeDefinition(body, original->options, original->familyKey);
                  });
}

}  // namespace detail
}  // namespace tovra
