#include "app/services/categories/category_color.h"

#include <charconv>
#include <string>

namespace tovra {

std::uint32_t parseCategoryColor(std::string_view colorHex) {
  std::string digits(colorHex);
  if (const auto hash = digits.find('#'); hash != std::string::npos) digits.erase(hash, 1);
  if (colorHex.size() == 6 || colorHex.size() == 7) digits = "ff" + digits;
  if (digits.empty() || digits.size() > 8) return kUnreadableCategoryColor;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (error != std::errc() || end != digits.data() + digits.size()) return kUnreadableCategoryColor;
  return value;
}

}  // namespace tovra
