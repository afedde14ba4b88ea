#include "app/services/mcp/mcp_message_reader.h"

#include <glib.h>

#include <algorithm>

namespace tovra {

int jsonNestingDepth(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

std::variant<nlohmann::ordered_json, McpBodyError> readMcpMessage(std::string_view body) {
  const McpBodyError parseError{-32700, "Parse error"};
  if (!g_utf8_validate_len(body.data(), body.size(), nullptr)) return parseError;
  if (jsonNestingDepth(body) > kMaxMcpJsonDepth) return parseError;
  nlohmann::ordered_json message = nlohmann::ordered_json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded()) return parseError;
  if (!message.is_object()) return McpBodyError{-32600, "Expected a single JSON-RPC message object"};
  return message;
}

}  // namespace tovra
