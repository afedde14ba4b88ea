// When a provider's new value counts as a change: values with a usable == compare by it; anything else
// (a struct without ==, a vector of such) always counts as changed.
#pragma once

#include <concepts>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tovra::detail {

// std::equality_comparable alone says yes for a vector of anything (its == is unconstrained), so the
// standard containers look at their elements.
template <typename T>
struct Comparable : std::bool_constant<std::equality_comparable<T>> {};
template <typename T, typename A>
struct Comparable<std::vector<T, A>> : Comparable<T> {};
template <typename T>
struct Comparable<std::optional<T>> : Comparable<T> {};
template <typename A, typename B>
struct Comparable<std::pair<A, B>> : std::bool_constant<Comparable<A>::value && Comparable<B>::value> {};
template <typename K, typename V, typename C, typename A>
struct Comparable<std::map<K, V, C, A>> : std::bool_constant<Comparable<K>::value && Comparable<V>::value> {};
template <typename K, typename V, typename H, typename E, typename A>
struct Comparable<std::unordered_map<K, V, H, E, A>>
    : std::bool_constant<Comparable<K>::value && Comparable<V>::value> {};

template <typename T>
bool sameValue(const T& a, const T& b) {
  if constexpr (requires { a.sameAs(b); }) {
    return a.sameAs(b);
  } else if constexpr (Comparable<T>::value) {
    return static_cast<bool>(a == b);
  } else {
    return false;
  }
}

}  // namespace tovra::detail
