#include "app/services/mcp/mcp_request_guard.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tovra {
namespace {

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool isDigits(std::string_view text, std::size_t maxLength) {
  return !text.empty() && text.size() <= maxLength &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// 127.x.y.z, each part a decimal 0..255.
bool isLoopbackIpv4(std::string_view host) {
  int parts = 0;
  while (true) {
    const std::size_t dot = host.find('.');
    const std::string_view part = host.substr(0, dot);
    if (!isDigits(part, 3) || std::stoi(std::string(part)) > 255) return false;
    if (parts == 0 && part != "127") return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
  }
  return parts == 4;
}

bool isLoopbackHostName(std::string_view host) {
  const std::string name = lowered(host);
  return name == "localhost" || name == "[::1]" || isLoopbackIpv4(name);
}

}  // namespace

bool isLoopbackHost(std::string_view host, int port) {
  const std::string expectedPort = ":" + std::to_string(port);
  if (!host.ends_with(expectedPort)) return false;
  const std::string name = lowered(host.substr(0, host.size() - expectedPort.size()));
  return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
}

bool isLoopbackOrigin(std::string_view origin) {
  std::string_view rest;
  if (origin.starts_with("http://"))
    rest = origin.substr(7);
  else if (origin.starts_with("https://"))
    rest = origin.substr(8);
  else
    return false;
  // An origin is scheme, host and port only: no path, user info, query or fragment.
  if (rest.find_first_of("/@?#") != std::string_view::npos) return false;
  std::string_view host = rest;
  const std::size_t colon = rest.rfind(':');
  const std::size_t bracket = rest.rfind(']');
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    if (!isDigits(rest.substr(colon + 1), 5)) return false;
    host = rest.substr(0, colon);
  }
  return isLoopbackHostName(host);
}

bool isJsonContentType(std::string_view contentType) {
  std::string_view type = contentType.substr(0, contentType.find(';'));
  const std::size_t start = type.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  type = type.substr(start, type.find_last_not_of(" \t") - start + 1);
  return lowered(type) == "application/json";
}

bool isAllowedMcpRequest(const std::optional<std::string_view>& host, const std::optional<std::string_view>& origin,
                         int port) {
  if (!host || !isLoopbackHost(*host, port)) return false;
  return !origin || isLoopbackOrigin(*origin);
}

}  // namespace tovra
