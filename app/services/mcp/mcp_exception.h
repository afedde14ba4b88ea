// McpException: a protocol error found while handling a readable message. It becomes a JSON-RPC error
// answer with this code and message, never a tool error result.
#pragma once

#include <stdexcept>
#include <string>

namespace tovra {

class McpException : public std::runtime_error {
 public:
  static constexpr int kInvalidRequest = -32600;
  static constexpr int kMethodNotFound = -32601;
  static constexpr int kInvalidParams = -32602;
  static constexpr int kInternalError = -32603;

  McpException(int code, const std::string& message) : std::runtime_error(message), _code(code) {}
  int code() const noexcept { return _code; }

 private:
  int _code;
};

}  // namespace tovra
