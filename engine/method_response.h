// What the caller of a method sees. Besides success and an error reply there are two failures of their
// own: the handler did not implement the method, and nobody listens on the channel at all.
#pragma once

#include <string>
#include <utility>

#include "engine/encodable_value.h"

namespace tovra {

struct MethodResponse {
  enum class Kind { success, error, not_implemented, no_handler };

  Kind kind = Kind::not_implemented;
  EncodableValue value;  // success
  std::string error_code;  // error
  std::string error_message;
  EncodableValue error_details;

  static MethodResponse success(EncodableValue value = {}) {
    MethodResponse r;
    r.kind = Kind::success;
    r.value = std::move(value);
    return r;
  }
  static MethodResponse error(std::string code, std::string message = {}, EncodableValue details = {}) {
    MethodResponse r;
    r.kind = Kind::error;
    r.error_code = std::move(code);
    r.error_message = std::move(message);
    r.error_details = std::move(details);
    return r;
  }
  static MethodResponse not_implemented() { return MethodResponse(); }
  static MethodResponse no_handler() {
    MethodResponse r;
    r.kind = Kind::no_handler;
    return r;
  }

  bool ok() const { return kind == Kind::success; }
};

const char* method_response_kind_name(MethodResponse::Kind kind);

}  // namespace tovra
