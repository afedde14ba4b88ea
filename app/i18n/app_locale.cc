#include "app/i18n/app_locale.h"

#include <optional>

namespace tovra {
namespace {

constexpr std::array<std::string_view, kAppLocaleCount> kCodes = {"en", "de", "es", "fr", "it",
                                                                  "ja", "ko", "pt", "ru", "zh"};
constexpr std::array<std::string_view, kAppLocaleCount> kNativeNames = {
    "English", "Deutsch", "Español", "Français", "Italiano", "日本語", "한국어", "Português", "Русский", "中文"};

bool allOf(std::string_view s, int (*pred)(int)) {
  for (unsigned char c : s) {
    if (!pred(c)) return false;
  }
  return true;
}
int isLowerAscii(int c) { return c >= 'a' && c <= 'z'; }
int isUpperAscii(int c) { return c >= 'A' && c <= 'Z'; }
int isAlphaAscii(int c) { return isLowerAscii(c) || isUpperAscii(c); }
int isDigitAscii(int c) { return c >= '0' && c <= '9'; }

// The language subtag of a well-formed tag: language [script] [region], separated by "-" or "_", where
// language is 2-3 lowercase letters, script 4 letters, region 2 uppercase letters or 3 digits.
std::optional<std::string_view> languageSubtag(std::string_view tag) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= tag.size(); ++i) {
    if (i == tag.size() || tag[i] == '-' || tag[i] == '_') {
      parts.push_back(tag.substr(start, i - start));
      start = i + 1;
    }
  }
  if (parts.empty() || parts.size() > 3) return std::nullopt;
  std::string_view language = parts[0];
  if (language.size() < 2 || language.size() > 3 || !allOf(language, isLowerAscii)) return std::nullopt;
  size_t next = 1;
  if (next < parts.size() && parts[next].size() == 4 && allOf(parts[next], isAlphaAscii)) ++next;
  if (next < parts.size()) {
    std::string_view region = parts[next];
    bool letters = region.size() == 2 && allOf(region, isUpperAscii);
    bool digits = region.size() == 3 && allOf(region, isDigitAscii);
    if (!letters && !digits) return std::nullopt;
    ++next;
  }
  if (next != parts.size()) return std::nullopt;
  return language;
}

}  // namespace

std::string_view languageCode(AppLocale locale) { return kCodes.at(static_cast<size_t>(locale)); }

std::string_view nativeName(AppLocale locale) { return kNativeNames.at(static_cast<size_t>(locale)); }

AppLocale matchLanguageTag(std::string_view tag) {
  // No locale has a script or region of its own, so the language alone decides; other languages are English.
  auto language = languageSubtag(tag);
  if (!language) return AppLocaleUtils::baseLocale;
  for (AppLocale locale : kAppLocales) {
    if (languageCode(locale) == *language) return locale;
  }
  return AppLocaleUtils::baseLocale;
}

std::vector<std::string> AppLocaleUtils::supportedLocales() {
  std::vector<std::string> codes;
  for (AppLocale locale : kAppLocales) codes.emplace_back(languageCode(locale));
  return codes;
}

}  // namespace tovra
