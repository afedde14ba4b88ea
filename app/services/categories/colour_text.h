// The colour of a stored colour text (a category's, a project's, a calendar event's): six hexadecimal
// digits are opaque, eight ("ff10ac84") carry their own alpha first, either with or without one leading
// "#"; anything else is no colour. The stored text is never changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tovra {

// What a caller shows for a text that is no colour.
inline constexpr std::uint32_t kUnparsedColour = 0xFF9E9E9E;

// Whether eight digits are read. Outside services' colours are "#rrggbb"; an eight-digit one may put its
// alpha last, so they refuse it rather than guess.
enum class ColourAlpha { read, refused };

// 0xAARRGGBB, or none.
std::optional<std::uint32_t> parseColourText(std::string_view text, ColourAlpha alpha = ColourAlpha::read);

}  // namespace tovra
