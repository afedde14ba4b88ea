#include "app/core/http/url_path.h"

namespace tovra {

std::string urlPathOf(std::string_view url) {
  std::size_t start = 0;
  if (auto scheme = url.find("://"); scheme != std::string_view::npos) {
    start = url.find_first_of("/?#", scheme + 3);
    if (start == std::string_view::npos) return {};
  }
  const std::size_t end = url.find_first_of("?#", start);
  if (end == start) return {};
  return std::string(url.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::string restTableOf(std::string_view url) {
  constexpr std::string_view kRest = "/rest/v1/";
  const std::string path = urlPathOf(url);
  if (!path.starts_with(kRest)) return {};
  std::string table = path.substr(kRest.size());
  if (table.find('/') != std::string::npos) return {};
  return table;
}

}  // namespace tovra
