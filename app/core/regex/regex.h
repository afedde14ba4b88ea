// Regular expressions written by users (window-title rules) and by the code, on PCRE2.
//
// Patterns use JavaScript (ECMAScript, non-Unicode mode) syntax; the few places where PCRE2 reads the
// same text differently are translated (`.`, `\s`, `\v`, unknown letter escapes such as `\z` or `\p`
// being plain letters, `[` inside a class). Syntax JavaScript rejects but PCRE2 would accept (inline
// flags like `(?i)`, possessive quantifiers) makes the pattern invalid.
//
// Subjects and patterns are UTF-8; invalid UTF-8 in a subject is matched around, never an error.
// Matching runs under match, depth and heap limits: a pattern that backtracks without end gives
// "no match" instead of hanging the UI thread.
//
// An invalid pattern never matches and never throws; error() says why. A Regex is compiled once and
// may be used from any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_match_data_8;

namespace tovra {

struct RegexMatch {
  std::size_t start = 0;  // byte offsets of the whole match in the subject
  std::size_t end = 0;
  // Group 0 is the whole match; a group that took no part in the match is nullopt.
  std::vector<std::optional<std::string>> groups;

  std::optional<std::string> group(std::size_t index) const {
    return index < groups.size() ? groups[index] : std::nullopt;
  }
};

class Regex {
 public:
  enum class Case { insensitive, sensitive };

  explicit Regex(std::string_view pattern, Case letterCase = Case::insensitive);

  bool valid() const noexcept { return _code != nullptr; }
  const std::string& error() const noexcept { return _error; }
  const std::string& pattern() const noexcept { return _pattern; }

  // Searches anywhere in `subject`.
  bool hasMatch(std::string_view subject) const;
  std::optional<RegexMatch> firstMatch(std::string_view subject) const;

 private:
  struct Compiled;
  int _match(std::string_view subject, pcre2_real_match_data_8* data) const;
  std::string _pattern;
  std::string _error;
  std::shared_ptr<const Compiled> _code;
};

}  // namespace tovra
