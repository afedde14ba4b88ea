// The colour of a category's or project's colour text: "#10ac84" and "10ac84" are opaque, eight digits
// ("ff10ac84", with or without "#") carry their own alpha; anything else is grey. The stored text is
// never changed.
#pragma once

#include <cstdint>
#include <string_view>

namespace tovra {

inline constexpr std::uint32_t kUnparsedColour = 0xFF9E9E9E;

// 0xAARRGGBB.
std::uint32_t colourFromText(std::string_view text);

}  // namespace tovra
