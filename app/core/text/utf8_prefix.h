// utf8Prefix: the first `count` characters of a UTF-8 text, never splitting one character's bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovra {

// Characters are counted as code points (a byte that does not continue a sequence starts one).
std::string utf8Prefix(std::string_view text, std::size_t count);

}  // namespace tovra
