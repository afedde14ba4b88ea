#include "app/services/categories/categorization_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovra {
namespace {

using models::Category;
using models::TrackingRule;

std::shared_ptr<const Category> category(std::int64_t id, const std::string& name) {
  return std::make_shared<const Category>(Category{.id = id, .displayName = name, .colorHex = "#10ac84"});
}

const auto kCoding = category(1, "Coding");
const auto kBrowsing = category(2, "Browsing");
const auto kReview = category(3, "Review");
const auto kChat = category(4, "Chat");

struct R {
  std::optional<std::string> app;
  std::optional<std::string> domain;
  std::optional<std::string> regex;
  std::shared_ptr<const Category> target;
};

std::vector<TrackingRule> rules(const std::vector<R>& rows, std::optional<std::string> userId) {
  std::vector<TrackingRule> out;
  for (const auto& s : rows) {
    out.push_back(TrackingRule{.id = "r" + std::to_string(out.size()),
                               .userId = userId,
                               .appName = s.app,
                               .urlDomain = s.domain,
                               .windowTitleRegex = s.regex,
                               .category = s.target});
  }
  return out;
}

CategorizationEngine engine(const std::vector<R>& user, const std::vector<R>& global = {}) {
  return CategorizationEngine(rules(user, "u1"), rules(global, std::nullopt), Category::builtInMiscellaneous());
}

struct Window {
  std::string app;
  std::string title;
  std::optional<std::string> url;
};

std::optional<std::int64_t> resolvedId(const CategorizationEngine& e, const Window& w) {
  std::optional<std::string_view> url;
  if (w.url) url = *w.url;
  auto c = e.resolve(w.app, w.title, url);
  return c ? c->id : std::nullopt;
}

TEST(CategorizationEngine, ResolvesByUserRulesThenGlobalRulesThenDefault) {
  const Window pr{"Firefox", "Pull request #12", "https://github.com/tovra/desktop/pull/12"};
  struct Case {
    const char* name;
    std::vector<R> user;
    std::vector<R> global;
    Window window;
    std::int64_t want;
  };
  const Case cases[] = {
      {"application (4) beats domain and pattern together (3)",
       {{std::nullopt, "github.com", "pull", kReview}, {"firefox", std::nullopt, std::nullopt, kBrowsing}},
       {},
       pr,
       2},
      {"domain and pattern (3) beat domain alone (2)",
       {{std::nullopt, "github.com", std::nullopt, kCoding}, {std::nullopt, "github.com", "pull", kReview}},
       {},
       pr,
       3},
      {"equal priorities keep store order",
       {{std::nullopt, std::nullopt, "pull", kReview}, {std::nullopt, std::nullopt, "request", kCoding}},
       {},
       pr,
       3},
      {"a user rule of priority 1 beats a global rule of priority 7",
       {{std::nullopt, std::nullopt, "request", kReview}},
       {{"Firefox", "github.com", "pull", kCoding}},
       pr,
       3},
      {"global rules apply when no user rule matches",
       {{"Terminal", std::nullopt, std::nullopt, kCoding}},
       {{std::nullopt, "github.com", std::nullopt, kReview}},
       pr,
       3},
      {"no rule matches: the default category",
       {{"Terminal", std::nullopt, std::nullopt, kCoding}},
       {{std::nullopt, "gitlab.com", std::nullopt, kReview}},
       pr,
       9},
      {"a rule without criteria never matches",
       {{"", "", "", kCoding}, {std::nullopt, std::nullopt, std::nullopt, kReview}},
       {},
       pr,
       9},
      {"the pattern \"[\" never matches and raises nothing",
       {{std::nullopt, std::nullopt, "[", kCoding}},
       {{std::nullopt, std::nullopt, ".", kReview}},
       pr,
       3},
      {"a pattern that does not compile makes the whole rule fail",
       {{"Firefox", std::nullopt, "(unclosed", kCoding}},
       {},
       pr,
       9},
      {"patterns ignore case",
       {{std::nullopt, std::nullopt, "pull request", kReview}},
       {},
       {"Firefox", "PULL REQUEST #12", std::nullopt},
       3},
      {"application names ignore case",
       {{"SLACK", std::nullopt, std::nullopt, kChat}},
       {},
       {"Slack", "general", std::nullopt},
       4},
      {"application names ignore case beyond ASCII",
       {{"ÄRZTE-PORTAL", std::nullopt, std::nullopt, kChat}},
       {},
       {"Ärzte-Portal", "", std::nullopt},
       4},
      {"all present criteria must hold", {{"Firefox", std::nullopt, "merge", kCoding}}, {}, pr, 9},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolvedId(engine(c.user, c.global), c.window), c.want) << c.name;
  }
}

TEST(CategorizationEngine, DomainRulesMatchTheExactHostOfBrowserWindowsOnly) {
  const auto e = engine({{std::nullopt, "Example.org", std::nullopt, kBrowsing}});
  struct Case {
    Window window;
    std::int64_t want;
  };
  const Case cases[] = {
      {{"Firefox", "", "https://www.example.org:8080/path"}, 2},
      {{"Firefox", "Example.org - page", std::nullopt}, 2},
      {{"Firefox", "", "https://docs.example.org/"}, 9},   // no subdomain matching
      {{"Terminal", "ssh example.org", std::nullopt}, 9},  // not a browser: no domain
      {{"Terminal", "", "https://example.org"}, 9},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolvedId(e, c.window), c.want) << c.window.app << " " << c.window.url.value_or(c.window.title);
  }
}

TEST(CategorizationEngine, DefaultCategoryIsReturnedWhenNothingMatches) {
  const CategorizationEngine e({}, {}, Category{.id = 77, .displayName = "Misc", .colorHex = "#000000"});
  auto c = e.resolve("Anything", "at all");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->id, 77);
  EXPECT_EQ(e.resolveDomain("example.org")->id, 77);
}

TEST(CategorizationEngine, HasMatchingRuleIgnoresTheDefault) {
  const auto e = engine({{"Terminal", std::nullopt, std::nullopt, kCoding}},
                        {{std::nullopt, "github.com", std::nullopt, kReview}});
  EXPECT_TRUE(e.hasMatchingRule("terminal", "vim"));
  EXPECT_TRUE(e.hasMatchingRule("Firefox", "", "https://github.com/"));
  EXPECT_FALSE(e.hasMatchingRule("Firefox", "New Tab", "about:blank"));
  EXPECT_FALSE(engine({}).hasMatchingRule("Terminal", "vim"));
}

TEST(CategorizationEngine, ResolveDomainTakesDomainOnlyRulesUserFirstInStoreOrder) {
  const auto e = engine(
      {
          {"Firefox", "github.com", std::nullopt, kBrowsing},   // has an application: ignored
          {std::nullopt, "github.com", "pull", kReview},        // has a pattern: ignored
          {std::nullopt, "GitHub.com", std::nullopt, kCoding},  // the first domain-only rule
          {std::nullopt, "github.com", std::nullopt, kChat},
      },
      {{std::nullopt, "github.com", std::nullopt, kChat}, {std::nullopt, "slack.com", std::nullopt, kChat}});
  EXPECT_EQ(e.resolveDomain("GITHUB.COM")->id, 1);
  EXPECT_EQ(e.resolveDomain("slack.com")->id, 4);
  EXPECT_EQ(e.resolveDomain("docs.github.com")->id, 9);
  EXPECT_EQ(e.resolveDomain("")->id, 9);
}

TEST(CategorizationEngine, PriorityCountsOnlyNonEmptyCriteria) {
  struct Case {
    std::optional<std::string> app, domain, regex;
    int want;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, 0},
      {"", "", "", 0},
      {"a", std::nullopt, std::nullopt, 4},
      {std::nullopt, "d", std::nullopt, 2},
      {std::nullopt, "", "x", 1},
      {"a", "d", "x", 7},
      {"a", "", "x", 5},
  };
  for (const auto& c : cases) EXPECT_EQ(rulePriority(c.app, c.domain, c.regex), c.want);
}

}  // namespace
}  // namespace tovra
