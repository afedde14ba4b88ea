// A method call on a channel: a method name and its arguments (null when there are none).
#pragma once

#include <string>

#include "engine/encodable_value.h"

namespace tovra {

struct MethodCall {
  std::string method_name;
  EncodableValue arguments;
};

}  // namespace tovra
