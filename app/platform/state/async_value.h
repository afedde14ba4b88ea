// AsyncValue<T>: the state of a value that arrives later — loading, then data or an error.
//
// A provider that computes again keeps what it had: while it reloads, the previous value (or error)
// stays readable with isLoading() true, and after an error the last good value is still there
// (valueOrNull()), so a screen can keep showing it. when() shows what is known: the latest error if the
// latest outcome failed, else the value, else loading.
//
// The value is shared between copies, so copying an AsyncValue is cheap.
#pragma once

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/core/log/error_text.h"
#include "app/platform/state/value_equality.h"

namespace tovra {

template <typename T>
class AsyncValue {
 public:
  using value_type = T;

  static AsyncValue loading() {
    AsyncValue v;
    v._loading = true;
    return v;
  }
  static AsyncValue data(T value) {
    AsyncValue v;
    v._value = std::make_shared<const T>(std::move(value));
    return v;
  }
  static AsyncValue error(std::exception_ptr error) {
    AsyncValue v;
    v._error = std::move(error);
    return v;
  }

  // A computation is running (first load or reload).
  bool isLoading() const { return _loading; }
  // A value is available: the latest, or the previous one while reloading or after an error.
  bool hasValue() const { return _value != nullptr; }
  // The latest finished computation failed.
  bool hasError() const { return _error != nullptr; }

  const T* valueOrNull() const { return _value.get(); }
  // The value; without one, throws the error (or std::logic_error while still loading).
  const T& requireValue() const {
    if (_value) return *_value;
    if (_error) std::rethrow_exception(_error);
    throw std::logic_error("AsyncValue: no value yet");
  }
  const std::exception_ptr& error() const { return _error; }
  // The error's text (what() of a std::exception), or empty without an error.
  std::string errorMessage() const {
    return _error ? errorText(_error) : std::string();
  }

  template <typename OnData, typename OnError, typename OnLoading>
  decltype(auto) when(OnData&& onData, OnError&& onError, OnLoading&& onLoading) const {
    if (_error) return onError(_error);
    if (_value) return onData(*_value);
    return onLoading();
  }

  // The same outcome, now loading again.
  AsyncValue asLoading() const {
    AsyncValue v = *this;
    v._loading = true;
    return v;
  }
  // A failed outcome that keeps the last value.
  AsyncValue withError(std::exception_ptr error) const {
    AsyncValue v;
    v._value = _value;
    v._error = std::move(error);
    return v;
  }

  // The value as shared between copies (for the container's awaitable futures).
  const std::shared_ptr<const T>& sharedValue() const { return _value; }

  // Same state, same error object and an equal (or the same) value.
  bool sameAs(const AsyncValue& other) const {
    if (_loading != other._loading || _error != other._error) return false;
    if (_value == other._value) return true;
    if (!_value || !other._value) return false;
    if constexpr (detail::Comparable<T>::value) {
      return static_cast<bool>(*_value == *other._value);
    } else {
      return false;
    }
  }

 private:
  std::shared_ptr<const T> _value;
  std::exception_ptr _error;
  bool _loading = false;
};

}  // namespace tovra
