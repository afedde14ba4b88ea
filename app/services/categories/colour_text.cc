#include "app/services/categories/colour_text.h"

#include <string>

namespace tovra {

std::uint32_t colourFromText(std::string_view text) {
  // Counted with its "#": six or seven characters lack the alpha.
  std::string digits(text);
  const bool opaque = digits.size() == 6 || digits.size() == 7;
  if (const auto hash = digits.find('#'); hash != std::string::npos) digits.erase(hash, 1);
  if (opaque) digits = "ff" + digits;
  if (digits.size() != 8) return kUnparsedColour;
  std::uint32_t argb = 0;
  for (char c : digits) {
    int value;
    if (c >= '0' && c <= '9')
      value = c - '0';
    else if (c >= 'a' && c <= 'f')
      value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      value = c - 'A' + 10;
    else
      return kUnparsedColour;
    argb = argb * 16 + static_cast<std::uint32_t>(value);
  }
  return argb;
}

}  // namespace tovra
