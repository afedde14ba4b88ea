#include "app/services/sessions/url_domain.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "app/core/regex/regex.h"
#include "app/services/sessions/lower_case.h"

namespace tovra {
namespace {

TEST(UrlDomain, BrowserTestLooksForKnownWordsInTheName) {
  struct Case {
    const char* app;
    bool browser;
  };
  const Case cases[] = {
      {"Google Chrome", true}, {"firefox", true},   {"Microsoft Edge", true}, {"Safari", true}, {"Tor Browser", true},
      {"FIREFOX", true},       {"Terminal", false}, {"Slack", false},         {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isWebBrowser(c.app), c.browser) << c.app;
}

TEST(UrlDomain, TakesTheHostFromTheAddressThenTheTitle) {
  struct Case {
    const char* app;
    const char* title;
    std::optional<std::string> url;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      // The address wins over a host in the title; scheme, "www." and port are dropped; lower case.
      {"Firefox", "docs.rs - Mozilla Firefox", "https://www.GitHub.com:8443/tovra/desktop", "github.com"},
      {"Firefox", "", "http://localhost:3000/login", "localhost"},
      {"Firefox", "", "www.example.org", "example.org"},
      // An empty or host-less address falls back to the title.
      {"Google Chrome", "Crates - docs.rs", "", "docs.rs"},
      {"Google Chrome", "Crates - docs.rs", "about:blank", "docs.rs"},
      {"Google Chrome", "Build log - CI.Example.COM", std::nullopt, "ci.example.com"},
      // The first host in the title is the one.
      {"Firefox", "news.ycombinator.com and lobste.rs", std::nullopt, "news.ycombinator.com"},
      // "www." followed by something that is no host is kept as part of the host.
      {"Firefox", "www.x", std::nullopt, "www.x"},
      // Not a browser: never a domain, even with an address.
      {"Terminal", "ssh example.org", "https://example.org", std::nullopt},
      // Neither host nor keyword.
      {"Firefox", "New Tab", std::nullopt, std::nullopt},
      {"Firefox", "", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    std::optional<std::string_view> url;
    if (c.url) url = *c.url;
    EXPECT_EQ(extractUrlDomain(c.app, c.title, url), c.want) << c.title << " / " << c.url.value_or("-");
  }
}

// Titles without a host name that name a well-known service, tested row by row in a fixed order.
TEST(UrlDomain, KeywordTableGivesTheServiceDomain) {
  struct Case {
    const char* title;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"Pull requests - GitHub", "github.com"},
      {"How to sort? - Stack Overflow", "stackoverflow.com"},
      {"STACKOVERFLOW questions", "stackoverflow.com"},
      {"Lo-fi beats - YouTube", "youtube.com"},
      {"Wireframes – Figma", "figma.com"},
      {"Roadmap | Notion", "notion.so"},
      {"general (Channel) - Slack", "slack.com"},
      {"Inbox (3) - Gmail", "mail.google.com"},
      {"Google Mail inbox", "mail.google.com"},
      {"tovra - Google Search", "google.com/search"},
      {"Budget - Google Sheets", "sheets.google.com"},
      {"Plan - Google Docs", "docs.google.com"},
      {"Berlin - Google Maps", "google.com"},
      // Row 8's second test reads the whole title: "search" anywhere wins over "docs".
      {"search tips - Google Docs", "google.com/search"},
      {"Feed | LinkedIn", "linkedin.com"},
      {"Home / Twitter", "x.com"},
      {"Home / X - Mozilla", "x.com"},
      {"Xylophone", std::nullopt},
      {"Standup - Google Meet", "meet.google.com"},
      {"Zoom Meeting", "zoom.us"},
      // The first row that matches wins.
      {"GitHub notifications in Slack", "github.com"},
      {"Google Meet notes in Notion", "notion.so"},
  };
  for (const auto& c : cases) EXPECT_EQ(extractUrlDomain("Firefox", c.title), c.want) << c.title;
}

// The host search is written out by hand for speed; it must find what the documented pattern finds
// with a backtracking engine, including where that engine backs out of a scheme or a "www.".
TEST(UrlDomain, HostSearchAgreesWithThePattern) {
  const Regex pattern(R"((?:https?://)?(?:www\.)?([a-zA-Z0-9][-a-zA-Z0-9]*\.[a-zA-Z0-9.-]+|localhost)(?::\d+)?)");
  ASSERT_TRUE(pattern.valid());
  auto viaPattern = [&pattern](const std::string& text) -> std::optional<std::string> {
    auto match = pattern.firstMatch(text);
    if (!match || !match->group(1)) return std::nullopt;
    return lowerCase(*match->group(1));
  };

  std::vector<std::string> subjects = {
      "https://www.foo",
      "HTTPS://WWW.Foo.Bar:80",
      "http://-a.b",
      "www.localhost",
      "xxlocalhost:3000",
      "localhost.local",
      "https://localhost",
      "a.",
      "a..",
      "-a.b",
      "a-.b",
      "https://www.",
      "www.www.x",
      "http://http://a.b",
      "ab\xc3\xa9.com",
      "\xc3\xa9" "a.b",
      "https:/a.b",
      "a.b-c.d-:8",
      "v1.2 notes",
      "..a.b",
  };
  std::mt19937 random(20260310);
  const std::string alphabet = "aZ09.-:/ wWhtpsSlocH\xc3\xa9";
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int length = static_cast<int>(random() % 24);
    for (int k = 0; k < length; ++k) text += alphabet[random() % alphabet.size()];
    subjects.push_back(text);
  }
  for (const std::string& text : subjects) {
    ASSERT_EQ(extractUrlDomain("Firefox", "", text), viaPattern(text)) << text;
  }
}

}  // namespace
}  // namespace tovra
