// A category's colour text read as ARGB: a leading "#" dropped, six digits made opaque, the rest read
// as hexadecimal ARGB; anything unreadable is grey.
#pragma once

#include <cstdint>
#include <string_view>

namespace tovra {

inline constexpr std::uint32_t kUnreadableCategoryColor = 0xFF9E9E9E;

std::uint32_t parseCategoryColor(std::string_view colorHex);

}  // namespace tovra
