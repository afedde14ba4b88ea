#include "app/core/regex/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace tovra {
namespace {

// A window title of 300 characters needs under 40,000 steps even for ".*a.*b.*c" without a match; a
// runaway pattern stops after about 3 ms (bench/regex_bench.cc), which matters because rules are
// re-run over every stored session when they change.
constexpr uint32_t kMatchLimit = 200'000;
constexpr uint32_t kDepthLimit = 10'000;
constexpr uint32_t kHeapLimitKib = 8 * 1024;

// JavaScript's \s beyond ASCII (PCRE2 without UCP knows only the ASCII ones). \uhhhh is understood
// with PCRE2_ALT_BSUX.
constexpr std::string_view kExtraSpaces =
    "\\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000\\ufeff";

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Rewrites an ECMAScript pattern into PCRE2 syntax with the same meaning, or nullopt for syntax
// that JavaScript rejects and PCRE2 would take with another meaning.
std::optional<std::string> translate(std::string_view p) {
  std::string out;
  out.reserve(p.size() + 16);
  bool inClass = false;
  enum { kNone, kAfterQuantifier, kAfterLazy } quant = kNone;

  for (size_t i = 0; i < p.size(); ++i) {
    const char c = p[i];
    if (c == '\\') {
      if (i + 1 >= p.size()) return std::nullopt;  // trailing backslash
      const char n = p[++i];
      quant = kNone;
      if (n == 's') {
        if (inClass) {
          out += "\\s";
          out += kExtraSpaces;
        } else {
          out += "[\\s";
          out += kExtraSpaces;
          out += ']';
        }
      } else if (n == 'S' && !inClass) {
        out += "[^\\s";
        out += kExtraSpaces;
        out += ']';
      } else if (n == 'v') {
        out += "\\x0b";  // one character in JavaScript, a class in PCRE2
      } else if (n == 'B' && inClass) {
        out += 'B';
      } else if (isAsciiLetter(n) && std::string_view("bBcdDfknrStuwWx").find(n) == std::string_view::npos) {
        out += n;  // \z, \A, \p, \Q, ... are plain letters in JavaScript
      } else {
        out += '\\';
        out += n;
      }
      continue;
    }

    if (inClass) {
      if (c == ']') {
        inClass = false;
        out += c;
      } else if (c == '[') {
        out += "\\[";  // never a POSIX class such as [:alpha:]
      } else {
        out += c;
      }
      continue;
    }

    switch (c) {
      case '[':
        inClass = true;
        quant = kNone;
        out += c;
        if (i + 1 < p.size() && p[i + 1] == '^') out += p[++i];
        break;
      case '(':
        quant = kNone;
        out += c;
        if (i + 1 < p.size() && p[i + 1] == '?') {
          const char k = i + 2 < p.size() ? p[i + 2] : '\0';
          const char k2 = i + 3 < p.size() ? p[i + 3] : '\0';
          const bool known = k == ':' || k == '=' || k == '!' ||
                             (k == '<' && (k2 == '=' || k2 == '!' || isAsciiLetter(k2) || k2 == '_'));
          if (!known) return std::nullopt;
        }
        break;
      case '*':
      case '+':
      case '?':
        if (quant == kAfterLazy || (quant == kAfterQuantifier && c != '?')) return std::nullopt;
        quant = quant == kAfterQuantifier ? kAfterLazy : kAfterQuantifier;
        out += c;
        break;
      case '{': {
        // {n}, {n,} or {n,m} is a quantifier; any other brace is a literal.
        size_t j = i + 1;
        while (j < p.size() && isDigit(p[j])) ++j;
        bool isQuantifier = j > i + 1;
        if (isQuantifier && j < p.size() && p[j] == ',') {
          ++j;
          while (j < p.size() && isDigit(p[j])) ++j;
        }
        isQuantifier = isQuantifier && j < p.size() && p[j] == '}';
        if (isQuantifier) {
          if (quant != kNone) return std::nullopt;
          out.append(p.substr(i, j - i + 1));
          i = j;
          quant = kAfterQuantifier;
        } else {
          out += "\\{";
          quant = kNone;
        }
        break;
      }
      case '.':
        out += "[^\\n\\r\\u2028\\u2029]";
        quant = kNone;
        break;
      default:
        out += c;
        quant = kNone;
        break;
    }
  }
  if (inClass) return std::nullopt;
  return out;
}

}  // namespace

struct Regex::Compiled {
  pcre2_code* code = nullptr;
  pcre2_match_context* matchContext = nullptr;

  ~Compiled() {
    pcre2_match_context_free(matchContext);
    pcre2_code_free(code);
  }
};

Regex::Regex(std::string_view pattern, Case letterCase) : _pattern(pattern) {
  const std::optional<std::string> translated = translate(pattern);
  if (!translated) {
    _error = "unsupported regular expression syntax";
    return;
  }

  uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF |
                     PCRE2_ALLOW_EMPTY_CLASS | PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_BACKSLASH_C;
  if (letterCase == Case::insensitive) options |= PCRE2_CASELESS;

  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated->data()), translated->size(), options,
                                   &errorCode, &errorOffset, nullptr);
  if (code == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(errorCode, message, sizeof message);
    _error = reinterpret_cast<const char*>(message);
    return;
  }
  // JIT where the platform has it: rules are matched against every stored session when they change.
  // The match limit still applies to JIT matching; without JIT the interpreter is used.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  auto compiled = std::make_shared<Compiled>();
  compiled->code = code;
  compiled->matchContext = pcre2_match_context_create(nullptr);
  if (compiled->matchContext == nullptr) {
    _error = "out of memory";
    return;
  }
  pcre2_set_match_limit(compiled->matchContext, kMatchLimit);
  pcre2_set_depth_limit(compiled->matchContext, kDepthLimit);
  pcre2_set_heap_limit(compiled->matchContext, kHeapLimitKib);
  _code = std::move(compiled);
}

namespace {

// Owns the per-call match data (the compiled code is shared between threads; match data is not).
class MatchData {
 public:
  explicit MatchData(const pcre2_code* code) : _data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
  ~MatchData() { pcre2_match_data_free(_data); }
  MatchData(const MatchData&) = delete;
  MatchData& operator=(const MatchData&) = delete;
  pcre2_match_data* get() const { return _data; }

 private:
  pcre2_match_data* _data;
};

}  // namespace

int Regex::_match(std::string_view subject, pcre2_match_data* data) const {
  // No match, a limit hit and any other error all read as "no match" (rc <= 0).
  return pcre2_match(_code->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data,
                     _code->matchContext);
}

bool Regex::hasMatch(std::string_view subject) const {
  if (!_code) return false;
  // One offset pair is enough to learn whether it matched (rc 0 = matched, more groups than room).
  thread_local pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
  return data != nullptr && _match(subject, data) >= 0;
}

std::optional<RegexMatch> Regex::firstMatch(std::string_view subject) const {
  if (!_code) return std::nullopt;
  MatchData data(_code->code);
  if (data.get() == nullptr) return std::nullopt;
  const int rc = _match(subject, data.get());
  if (rc <= 0) return std::nullopt;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
  const uint32_t pairs = pcre2_get_ovector_count(data.get());
  RegexMatch result;
  result.start = ovector[0];
  result.end = ovector[1];
  result.groups.reserve(pairs);
  for (uint32_t g = 0; g < pairs; ++g) {
    const PCRE2_SIZE from = ovector[2 * g];
    const PCRE2_SIZE to = ovector[2 * g + 1];
    if (from == PCRE2_UNSET || g >= static_cast<uint32_t>(rc) || to < from)
      result.groups.emplace_back(std::nullopt);
    else
      result.groups.emplace_back(std::string(subject.substr(from, to - from)));
  }
  return result;
}

}  // namespace tovra
