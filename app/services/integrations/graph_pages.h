// Following Graph's "@odata.nextLink": only to the Graph host itself, so a page cannot send the bearer
// token elsewhere.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tovra {

// The next page's address; none at the last page. Throws std::runtime_error for a link off `graphHost`.
inline std::optional<std::string> graphNextLink(const nlohmann::json& answer, const std::string& graphHost) {
  const auto next = answer.find("@odata.nextLink");
  if (next == answer.end() || !next->is_string()) return std::nullopt;
  std::string link = next->get<std::string>();
  if (link.rfind(graphHost + "/", 0) != 0) throw std::runtime_error("Microsoft Graph gave a next page on another host");
  return link;
}

}  // namespace tovra
