#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/i18n/app_locale.h"

namespace tovra {
namespace {

TEST(AppLocale, MembersInOrderWithCodesAndPickerNames) {
  std::vector<std::string> codes, names;
  for (AppLocale locale : kAppLocales) {
    codes.emplace_back(languageCode(locale));
    names.emplace_back(nativeName(locale));
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"en", "de", "es", "fr", "it", "ja", "ko", "pt", "ru", "zh"}));
  EXPECT_EQ(names, (std::vector<std::string>{"English", "Deutsch", "Español", "Français", "Italiano", "日本語",
                                             "한국어", "Português", "Русский", "中文"}));
  EXPECT_EQ(AppLocaleUtils::supportedLocales(), codes);
  EXPECT_EQ(AppLocaleUtils::baseLocale, AppLocale::en);
}

TEST(AppLocale, MatchesLanguageTags) {
  const std::pair<const char*, AppLocale> kCases[] = {
      {"de", AppLocale::de},
      {"pt-BR", AppLocale::pt},
      {"pt", AppLocale::pt},
      {"zh_Hant_TW", AppLocale::zh},
      {"zh-Hans", AppLocale::zh},
      {"es-419", AppLocale::es},
      {"fr_CA", AppLocale::fr},
      {"ja-JP", AppLocale::ja},
      {"en-GB", AppLocale::en},
      {"xx", AppLocale::en},    // unsupported language
      {"sv-SE", AppLocale::en},
      {"", AppLocale::en},      // malformed from here on
      {"DE", AppLocale::en},
      {"De", AppLocale::en},
      {"d", AppLocale::en},
      {"deut", AppLocale::en},
      {"de-", AppLocale::en},
      {"de-de", AppLocale::en},
      {"de-DE-x", AppLocale::en},
      {"de-Latn-DE-1996", AppLocale::en},
      {"de.DE", AppLocale::en},
      {" de", AppLocale::en},
      {"de-12", AppLocale::en},
  };
  for (auto [tag, want] : kCases) EXPECT_EQ(matchLanguageTag(tag), want) << '"' << tag << '"';
}

}  // namespace
}  // namespace tovra
