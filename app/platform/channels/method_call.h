// Awaiting a method call on an engine channel.
//
//   EncodableValue reply = co_await invokeMethod(channel, "getActiveWindow");
//
// A success gives the reply value. Everything else throws MethodCallFailure, whose kind tells an error
// reply (with its code, e.g. "UNAVAILABLE") from a method the other side does not implement and from a
// channel nobody listens on.
#pragma once

#include <stdexcept>
#include <string>

#include "app/core/async/task.h"
#include "engine/encodable_value.h"
#include "engine/method_channel.h"

namespace tovra {

class MethodCallFailure : public std::runtime_error {
 public:
  enum class Kind { error, notImplemented, noHandler };
  MethodCallFailure(Kind kind, std::string code, const std::string& message);
  Kind kind() const { return _kind; }
  const std::string& code() const { return _code; }
  // The error reply's own message; empty when it gave none.
  const std::string& message() const { return _message; }

 private:
  Kind _kind;
  std::string _code;
  std::string _message;
};

Task<EncodableValue> invokeMethod(MethodChannel& channel, std::string method, EncodableValue arguments = {});

}  // namespace tovra
