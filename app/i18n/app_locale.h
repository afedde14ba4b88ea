// The interface languages and how a language tag picks one of them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tovra {

// In this order everywhere: language pickers, supported-locale lists, and the tie-break of matching.
enum class AppLocale { en, de, es, fr, it, ja, ko, pt, ru, zh };

inline constexpr int kAppLocaleCount = 10;

inline constexpr std::array<AppLocale, kAppLocaleCount> kAppLocales = {
    AppLocale::en, AppLocale::de, AppLocale::es, AppLocale::fr, AppLocale::it,
    AppLocale::ja, AppLocale::ko, AppLocale::pt, AppLocale::ru, AppLocale::zh};

// The language code ("de"); it is also what the preferences store keeps for a chosen language.
std::string_view languageCode(AppLocale locale);

// The name the language pickers show, in the language itself ("Deutsch"), whatever the current locale.
std::string_view nativeName(AppLocale locale);

// Matches a language tag ("pt-BR", "zh_Hant_TW") to the locale of its language. A malformed tag or one of
// an unsupported language gives English; this never fails.
AppLocale matchLanguageTag(std::string_view tag);

// The base locale and the supported locales, in enum order.
struct AppLocaleUtils {
  static constexpr AppLocale baseLocale = AppLocale::en;
  // What the UI toolkit is given as supported locales: each locale's language code alone.
  static std::vector<std::string> supportedLocales();
};

}  // namespace tovra
