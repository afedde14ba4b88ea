// One segment of a request path built from an outside id (a task, card, page or event id).
#pragma once

#include <string>
#include <string_view>

namespace tovra {

// Percent-encoded as encodeUriComponent does (so "/" and " " travel as %2F and %20); "." and ".." are
// refused with std::invalid_argument, since URL parsers fold them into the parent path and the request
// would reach another resource.
std::string encodePathSegment(std::string_view id);

}  // namespace tovra
