// The password rules of the e-mail form. Signing in asks only for a password of some length (accounts
// made under older rules must still get in); signing up asks for a mix of letters, digits and symbols.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovra {

class Translations;

// In the order they are checked; the form reports only the first one that fails.
enum class PasswordRule { required, length, lowercase, uppercase, digit, symbol };

inline constexpr std::size_t kMinPasswordLength = 6;

// The first rule `password` breaks, or none. Lengths count UTF-16 code units, as the backend does.
// Only a to z, A to Z and 0 to 9 count as letters and digits; anything else (a space, "é") is a symbol.
std::optional<PasswordRule> firstFailingPasswordRule(std::string_view password, bool signingIn);

// The rule's message in the given translations.
const std::string& passwordRuleMessage(PasswordRule rule, const Translations& translations);

// The message of the first failing rule in the current translations, or none.
std::optional<std::string> validatePassword(std::string_view password, bool signingIn);

// The number of UTF-16 code units of a UTF-8 text (a character beyond U+FFFF counts two).
std::size_t utf16Length(std::string_view utf8);

}  // namespace tovra
