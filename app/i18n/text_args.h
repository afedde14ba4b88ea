// Values handed to a parameterised text.
//
// Typed access takes a small struct of named arguments, so the compiler checks every name:
//   t().preferences.mcp_connect_failed({.agent = name, .error = message});
// Every member is required: TextArg and IntArg have no default, so leaving one out does not compile.
// The path lookup takes names at run time and reports a missing or unknown name with TextArgumentError.
#pragma once

#include <concepts>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace tovra {

namespace detail {
template <typename T>
concept TextInteger = std::integral<T> && !std::same_as<std::remove_cv_t<T>, bool> &&
                      !std::same_as<std::remove_cv_t<T>, char> && !std::same_as<std::remove_cv_t<T>, char8_t> &&
                      !std::same_as<std::remove_cv_t<T>, char16_t> && !std::same_as<std::remove_cv_t<T>, char32_t> &&
                      !std::same_as<std::remove_cv_t<T>, wchar_t>;
}  // namespace detail

// A parameter that takes any value: a text as it stands, an integer in decimal digits.
class TextArg {
 public:
  TextArg(std::string value) : _text(std::move(value)) {}
  TextArg(std::string_view value) : _text(value) {}
  TextArg(const char* value) : _text(value) {}
  template <detail::TextInteger I>
  TextArg(I value) : _text(std::to_string(value)), _isInteger(true) {}

  const std::string& text() const { return _text; }
  bool isInteger() const { return _isInteger; }

 private:
  std::string _text;
  bool _isInteger = false;
};

// A parameter that takes an integer only; written in decimal digits, no grouping.
class IntArg {
 public:
  template <detail::TextInteger I>
  IntArg(I value) : _text(std::to_string(value)) {}

  const std::string& text() const { return _text; }

 private:
  std::string _text;
};

// One argument of a call through the path lookup: {"count", 3}.
struct NamedArg {
  std::string_view name;
  TextArg value;
};

// A call through the path lookup named a parameter the text does not take, left one out, or gave text
// where an integer is required.
class TextArgumentError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

}  // namespace tovra
