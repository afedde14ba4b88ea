#include "app/services/categories/colour_text.h"

namespace tovra {

std::optional<std::uint32_t> parseColourText(std::string_view text, ColourAlpha alpha) {
  if (text.starts_with('#')) text.remove_prefix(1);
  const bool opaque = text.size() == 6;
  if (!opaque && !(text.size() == 8 && alpha == ColourAlpha::read)) return std::nullopt;
  std::uint32_t argb = opaque ? 0xFFu : 0u;
  for (char c : text) {
    std::uint32_t value;
    if (c >= '0' && c <= '9')
      value = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      value = static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      value = static_cast<std::uint32_t>(c - 'A' + 10);
    else
      return std::nullopt;
    argb = argb * 16 + value;
  }
  return argb;
}

}  // namespace tovra
