// Lower-casing for comparisons of names, domains and titles that the user or the system wrote.
#pragma once

#include <string>
#include <string_view>

namespace tovra {

// The text in lower case: ASCII directly, other valid UTF-8 by Unicode case mapping. Invalid UTF-8
// lowers its ASCII letters and keeps every other byte as it is.
std::string lowerCase(std::string_view text);

}  // namespace tovra
