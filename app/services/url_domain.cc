#include "app/services/url_domain.h"

#include <array>
#include <initializer_list>

#include "app/core/regex/regex.h"
#include "app/services/lower_case.h"

namespace tovra {
namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool containsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) {
    if (contains(text, part)) return true;
  }
  return false;
}

const Regex& hostPattern() {
  static const Regex pattern(
      R"((?:https?://)?(?:www\.)?([a-zA-Z0-9][-a-zA-Z0-9]*\.[a-zA-Z0-9.-]+|localhost)(?::\d+)?)");
  return pattern;
}

std::optional<std::string> hostIn(std::string_view text) {
  auto match = hostPattern().firstMatch(text);
  if (!match) return std::nullopt;
  auto host = match->group(1);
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
