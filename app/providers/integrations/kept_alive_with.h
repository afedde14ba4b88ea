// keptAliveWith(value, also): `value` as a shared_ptr that also owns `also`, for services that hold a
// plain reference or pointer to another provider's object (an account store, the revocations).
#pragma once

#include <memory>
#include <utility>

namespace tovra {

template <typename T>
std::shared_ptr<T> keptAliveWith(std::shared_ptr<T> value, std::shared_ptr<const void> also) {
  // `also` first: members go in reverse order, so the value is destroyed before what it refers to.
  struct Both {
    std::shared_ptr<const void> also;
    std::shared_ptr<T> value;
  };
  T* raw = value.get();
  return std::shared_ptr<T>(std::make_shared<Both>(Both{std::move(also), std::move(value)}), raw);
}

}  // namespace tovra
