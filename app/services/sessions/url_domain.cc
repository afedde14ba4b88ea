#include "app/services/sessions/url_domain.h"

#include <cstddef>
#include <initializer_list>

#include "app/services/sessions/lower_case.h"

namespace tovra {
namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool containsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) {
    if (contains(text, part)) return true;
  }
  return false;
}

bool isAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool startsWithIgnoringCase(std::string_view text, std::size_t pos, std::string_view lowerPrefix) {
  if (pos > text.size() || text.size() - pos < lowerPrefix.size()) return false;
  for (std::size_t k = 0; k < lowerPrefix.size(); ++k) {
    char c = text[pos + k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerPrefix[k]) return false;
  }
  return true;
}

// The first match of the host pattern
//   (?:https?://)?(?:www\.)?([a-zA-Z0-9][-a-zA-Z0-9]*\.[a-zA-Z0-9.-]+|localhost)(?::\d+)?
// searched anywhere in the text, ignoring case; the result is its group, the host. Written out by hand
// because a backtracking engine spends microseconds per title on it, and domains are taken from every
// stored session. The scan tries each start in turn and, at a start, the same alternatives in the same
// order as the backtracking engine would, so it finds the same host.
class HostScanner {
 public:
  explicit HostScanner(std::string_view text) : _text(text) {}

  std::optional<std::string_view> firstHost() {
    for (std::size_t start = 0; start < _text.size(); ++start) {
      if (auto host = _hostFrom(start)) return host;
    }
    return std::nullopt;
  }

 private:
  // With the optional scheme and the optional "www." taken where possible first, then left out.
  std::optional<std::string_view> _hostFrom(std::size_t start) {
    std::size_t afterScheme = std::string_view::npos;
    if (startsWithIgnoringCase(_text, start, "https://")) {
      afterScheme = start + 8;
    } else if (startsWithIgnoringCase(_text, start, "http://")) {
      afterScheme = start + 7;
    }
    for (std::size_t at : {afterScheme, start}) {
      if (at == std::string_view::npos) continue;
      if (startsWithIgnoringCase(_text, at, "www.")) {
        if (auto host = _hostAt(at + 4)) return host;
      }
      if (auto host = _hostAt(at)) return host;
    }
    return std::nullopt;
  }

  // A dotted name, else "localhost".
  std::optional<std::string_view> _hostAt(std::size_t at) {
    if (std::size_t length = _dottedNameLength(at)) return _text.substr(at, length);
    if (startsWithIgnoringCase(_text, at, "localhost")) return _text.substr(at, 9);
    return std::nullopt;
  }

  // [a-zA-Z0-9][-a-zA-Z0-9]*\.[a-zA-Z0-9.-]+ at `at`, as long as it goes; 0 when there is none. The
  // greedy form is the only one that can match, and nothing after it is required.
  std::size_t _dottedNameLength(std::size_t at) {
    if (at >= _text.size() || !isAsciiAlnum(_text[at])) return 0;
    // Every start inside a run of letters, digits and hyphens ends that run at the same place, so a
    // run that failed fails for all its starts: remembering it keeps the scan linear.
    if (at >= _failedRunFrom && at < _failedRunEnd) return 0;
    std::size_t p = at + 1;
    while (p < _text.size() && (isAsciiAlnum(_text[p]) || _text[p] == '-')) ++p;
    const std::size_t runEnd = p;
    if (p < _text.size() && _text[p] == '.') {
      ++p;
      const std::size_t tailStart = p;
      while (p < _text.size() && (isAsciiAlnum(_text[p]) || _text[p] == '.' || _text[p] == '-')) ++p;
      if (p > tailStart) return p - at;
    }
    _failedRunFrom = at;
    _failedRunEnd = runEnd;
    return 0;
  }

  std::string_view _text;
  std::size_t _failedRunFrom = 0;
  std::size_t _failedRunEnd = 0;
};

std::optional<std::string> hostIn(std::string_view text) {
  auto host = HostScanner(text).firstHost();
  if (!host) return std::nullopt;
  return lowerCase(*host);
}

// Titles of well-known services that show no host name, in the order they are tested.
std::optional<std::string> domainByKeyword(std::string_view title) {
  if (contains(title, "github")) return "github.com";
  if (containsAny(title, {"stackoverflow", "stack overflow"})) return "stackoverflow.com";
  if (contains(title, "youtube")) return "youtube.com";
  if (contains(title, "figma")) return "figma.com";
  if (contains(title, "notion")) return "notion.so";
  if (contains(title, "slack")) return "slack.com";
  if (containsAny(title, {"gmail", "google mail"})) return "mail.google.com";
  if (containsAny(title, {"google search", "google maps", "google docs", "google sheets"})) {
    if (contains(title, "search")) return "google.com/search";
    if (contains(title, "docs")) return "docs.google.com";
    if (contains(title, "sheets")) return "sheets.google.com";
    return "google.com";
  }
  if (contains(title, "linkedin")) return "linkedin.com";
  if (containsAny(title, {"twitter", " x "})) return "x.com";
  if (containsAny(title, {"meet.google", "google meet"})) return "meet.google.com";
  if (contains(title, "zoom")) return "zoom.us";
  return std::nullopt;
}

}  // namespace

bool isWebBrowser(std::string_view appName) {
  const std::string name = lowerCase(appName);
  return containsAny(name, {"chrome", "safari", "firefox", "edge", "browser"});
}

std::optional<std::string> extractUrlDomain(std::string_view appName, std::string_view title,
                                            std::optional<std::string_view> url) {
  if (!isWebBrowser(appName)) return std::nullopt;
  if (url && !url->empty()) {
    if (auto host = hostIn(*url)) return host;
  }
  if (auto host = hostIn(title)) return host;
  return domainByKeyword(lowerCase(title));
}

}  // namespace tovra
