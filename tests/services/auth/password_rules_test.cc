#include "app/services/auth/password_rules.h"

#include <gtest/gtest.h>

#include "app/i18n/translations.h"

namespace tovra {
namespace {

using R = PasswordRule;

TEST(PasswordRules, FirstFailingRuleInBothModes) {
  struct Case {
    const char* password;
    std::optional<R> signIn;
    std::optional<R> signUp;
  };
  const Case cases[] = {
      {"", R::required, R::required},
      {"Ab1!x", R::length, R::length},          // five characters
      {"abcdef", std::nullopt, R::uppercase},   // six lower-case letters pass sign-in only
      {"ABCDEF", std::nullopt, R::lowercase},
      {"abcDEF", std::nullopt, R::digit},
      {"abcDE1", std::nullopt, R::symbol},
      {"abcDE1!", std::nullopt, std::nullopt},
      {"abc DE1", std::nullopt, std::nullopt},  // a space is a symbol
      {"ÄÖÜäöü1", std::nullopt, R::lowercase},  // letters outside a-z are no lower-case letters...
      {"abcDE1é", std::nullopt, std::nullopt},  // ...but count as symbols
      {"      ", std::nullopt, R::lowercase},   // blanks are not empty
      {"éééééé", std::nullopt, R::lowercase},
      {"éééé", R::length, R::length},
      {"ab\xF0\x9F\x98\x80\xF0\x9F\x98\x80", std::nullopt, R::uppercase},  // two emoji are four code units
      {"ab\xF0\x9F\x98\x80", R::length, R::length},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(firstFailingPasswordRule(c.password, /*signingIn=*/true), c.signIn) << "sign in: \"" << c.password << '"';
    EXPECT_EQ(firstFailingPasswordRule(c.password, /*signingIn=*/false), c.signUp) << "sign up: \"" << c.password << '"';
  }
}

TEST(PasswordRules, FiveLettersOfTwoBytesAreStillTooShort) {
  // Counted in code units like the backend: "ééééé" is 5 units, not 10 bytes.
  EXPECT_EQ(utf16Length("ééééé"), 5u);
  EXPECT_EQ(firstFailingPasswordRule("Éé1!é", true), R::length);
}

TEST(PasswordRules, MessagesAreTheTranslatedTexts) {
  Translations english(AppLocale::en);
  const std::pair<R, const char*> cases[] = {
      {R::required, "Password is required"},
      {R::length, "Password must be at least 6 characters"},
      {R::lowercase, "Password must contain at least one lowercase letter"},
      {R::uppercase, "Password must contain at least one uppercase letter"},
      {R::digit, "Password must contain at least one digit"},
      {R::symbol, "Password must contain at least one symbol"},
  };
  for (const auto& [rule, text] : cases) EXPECT_EQ(passwordRuleMessage(rule, english), text);
  EXPECT_EQ(validatePassword("abcdef", false), "Password must contain at least one uppercase letter");
  EXPECT_EQ(validatePassword("abcdef", true), std::nullopt);
}

}  // namespace
}  // namespace tovra
