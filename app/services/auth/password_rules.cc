#include "app/services/auth/password_rules.h"

#include <algorithm>

#include "app/i18n/locale_settings.h"
#include "app/i18n/translations.h"

namespace tovra {

std::size_t utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += (c >= 0xF0) ? 2 : 1;      // a four-byte sequence is a surrogate pair
  }
  return units;
}

std::optional<PasswordRule> firstFailingPasswordRule(std::string_view password, bool signingIn) {
  if (password.empty()) return PasswordRule::required;
  if (utf16Length(password) < kMinPasswordLength) return PasswordRule::length;
  if (signingIn) return std::nullopt;

  auto any = [&](auto test) { return std::any_of(password.begin(), password.end(), test); };
  auto lower = [](unsigned char c) { return c >= 'a' && c <= 'z'; };
  auto upper = [](unsigned char c) { return c >= 'A' && c <= 'Z'; };
  auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
  if (!any(lower)) return PasswordRule::lowercase;
  if (!any(upper)) return PasswordRule::uppercase;
  if (!any(digit)) return PasswordRule::digit;
  if (!any([&](unsigned char c) { return !lower(c) && !upper(c) && !digit(c); })) return PasswordRule::symbol;
  return std::nullopt;
}

const std::string& passwordRuleMessage(PasswordRule rule, const Translations& translations) {
  const auto& auth = translations.auth;
  switch (rule) {
    case PasswordRule::required: return auth.password_required;
    case PasswordRule::length: return auth.password_length;
    case PasswordRule::lowercase: return auth.password_lowercase;
    case PasswordRule::uppercase: return auth.password_uppercase;
    case PasswordRule::digit: return auth.password_digit;
    case PasswordRule::symbol: break;
  }
  return auth.password_symbol;
}

std::optional<std::string> validatePassword(std::string_view password, bool signingIn) {
  auto rule = firstFailingPasswordRule(password, signingIn);
  if (!rule) return std::nullopt;
  return passwordRuleMessage(*rule, t());
}

}  // namespace tovra
