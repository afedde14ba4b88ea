// Reading one JSON-RPC message from a request body: strict UTF-8, JSON nested no deeper than a fixed
// limit (so nothing that walks it, echoing an id included, can run out of stack), a single object.
// A body that fails is answered 400 with the protocol error named here.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace tovra {

struct McpBodyError {
  int code;             // -32700 or -32600
  std::string message;  // "Parse error" or "Expected a single JSON-RPC message object"
};

inline constexpr int kMaxMcpJsonDepth = 64;

std::variant<nlohmann::ordered_json, McpBodyError> readMcpMessage(std::string_view body);

// The deepest nesting of arrays and objects in `text`, counting brackets outside strings only.
int jsonNestingDepth(std::string_view text);

}  // namespace tovra
