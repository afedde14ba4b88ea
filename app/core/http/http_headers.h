// Header lists for requests and responses: name/value pairs in the order they were written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovra {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The first value of the header `name`, compared without regard to letter case.
std::optional<std::string> findHeader(const HttpHeaders& headers, std::string_view name);

}  // namespace tovra
