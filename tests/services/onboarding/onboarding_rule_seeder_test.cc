// The starter-rule table and the repair plan, without a store.
#include "app/services/onboarding/onboarding_rule_seeder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/categories/categorization_engine.h"

namespace tovra {
namespace {

using models::Category;
using models::TrackingRule;

std::shared_ptr<const Category> shared(const Category& c) { return std::make_shared<const Category>(c); }

const Category kMisc = Category::builtInMiscellaneous();
const Category kCommunication{.id = 5, .displayName = "Communication", .colorHex = "#ff9f43"};
const Category kCoding{.id = 1, .displayName = "Coding", .colorHex = "#10ac84"};
const Category kNamedMisc{.id = 42, .displayName = "MISCELLANEOUS", .colorHex = "#8395a7"};

TEST(OnboardingRuleSeederStarters, EveryRoleHasItsStarterRulesAndUnknownRolesGetThoseOfOther) {
  struct Case {
    const char* role;
    std::size_t apps, domains, patterns;
  };
  const Case cases[] = {{"developer", 6, 2, 0}, {"designer", 5, 3, 0}, {"product_manager", 5, 2, 1}, {"writer", 4, 3, 0},
                        {"other", 3, 2, 0},     {"", 3, 2, 0},         {"astronaut", 3, 2, 0}};
  for (const Case& c : cases) {
    std::size_t apps = 0, domains = 0, patterns = 0;
    for (const StarterRule& starter : OnboardingRuleSeeder::startersFor(c.role)) {
      const int criteria = starter.appName.has_value() + starter.urlDomain.has_value() + starter.windowTitleRegex.has_value();
      EXPECT_EQ(criteria, 1) << c.role << ": exactly one criterion";
      (starter.appName ? apps : starter.urlDomain ? domains : patterns) += 1;
      if (starter.urlDomain) {
        EXPECT_EQ(starter.urlDomain->find("www."), std::string::npos) << *starter.urlDomain;
        EXPECT_EQ(starter.urlDomain->find("://"), std::string::npos) << *starter.urlDomain;
      }
    }
    EXPECT_EQ(apps, c.apps) << c.role;
    EXPECT_EQ(domains, c.domains) << c.role;
    EXPECT_EQ(patterns, c.patterns) << c.role;
  }
  // A site listed by several roles has one domain everywhere.
  EXPECT_EQ(OnboardingRuleSeeder::startersFor("writer")[4].urlDomain, OnboardingRuleSeeder::startersFor("other")[4].urlDomain);
}

// The issue tracker serves every customer from a subdomain of its own, which a domain rule never
// matches: its starter rule must still classify the tracker's pages, live and when stored sessions are
// classified again (from their stored title, without the address).
TEST(OnboardingRuleSeederStarters, TheIssueTrackerRuleClassifiesEveryCustomerSite) {
  const Category planning{.id = 6, .displayName = "Planning", .colorHex = "#5f27cd"};
  std::vector<TrackingRule> rules;
  for (const StarterRule& starter : OnboardingRuleSeeder::startersFor("product_manager")) {
    if (starter.categoryName != "Planning") continue;
    rules.push_back({.appName = starter.appName, .urlDomain = starter.urlDomain,
                     .windowTitleRegex = starter.windowTitleRegex, .category = shared(planning)});
  }
  const CategorizationEngine engine(rules, {}, kMisc);

  struct Case {
    const char* app;
    const char* title;
    std::optional<std::string_view> url;
    bool planning;
  };
  const Case cases[] = {
      {"Firefox", "[ACME-12] Fix the login form - Jira", "https://acme.atlassian.net/browse/ACME-12", true},
      {"Chromium Browser", "Sprint board - Agile Board - Jira Software", "https://globex.atlassian.net/jira/boards/3", true},
      {"Firefox", "acme.atlassian.net | [ACME-12] Fix the login form - Jira", std::nullopt, true},  // as stored
      {"Firefox", "Loading… acme.atlassian.net/browse/ACME-12", std::nullopt, true},
      {"Firefox", "jira pricing - Search", "https://duckduckgo.com/?q=jira", false},
      {"Firefox", "Pictures - notatlassian.network", "https://notatlassian.network/", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine.resolve(c.app, c.title, c.url)->id == planning.id, c.planning) << c.title;
  }
}

TEST(OnboardingRuleSeederPlan, MovesOrDeletesOnlyStarterRulesStuckInMiscellaneous) {
  struct Case {
    const char* name;
    TrackingRule rule;
    bool planned;
    std::optional<std::int64_t> target;  // none: deleted
  };
  const Case cases[] = {
      {"Slack in Miscellaneous moves to Communication", {.appName = "slack", .category = shared(kMisc)}, true, 5},
      {"Notion: the roles disagree, so it goes", {.appName = "Notion", .category = shared(kMisc)}, true, std::nullopt},
      {"notion.so: the roles disagree too", {.urlDomain = "notion.so", .category = shared(kMisc)}, true, std::nullopt},
      {"Zoom: Meetings is not known here, so it goes", {.appName = "Zoom", .category = shared(kMisc)}, true, std::nullopt},
      {"Miscellaneous by name counts", {.appName = "Slack", .category = shared(kNamedMisc)}, true, 5},
      {"github.com moves to Coding", {.urlDomain = "GitHub.com", .category = shared(kMisc)}, true, 1},
      {"an application no role lists stays", {.appName = "Obscure Tool", .category = shared(kMisc)}, false, {}},
      {"a title pattern makes it the user's own", {.appName = "Slack", .windowTitleRegex = "standup", .category = shared(kMisc)}, false, {}},
      {"an application and a domain: not a starter rule",
       {.appName = "Slack", .urlDomain = "slack.com", .category = shared(kMisc)}, false, {}},
      {"already in a real category", {.appName = "Slack", .category = shared(kCoding)}, false, {}},
      {"an empty domain does not count as one", {.appName = "Slack", .urlDomain = "", .category = shared(kMisc)}, true, 5},
  };
  const std::vector<Category> categories = {kMisc, kCommunication, kCoding};
  for (const Case& c : cases) {
    auto plan = OnboardingRuleSeeder::planRepair({c.rule}, categories);
    ASSERT_EQ(plan.size(), c.planned ? 1u : 0u) << c.name;
    if (!c.planned) continue;
    EXPECT_EQ(plan[0].second ? plan[0].second->id : std::nullopt, c.target) << c.name;
  }
}

TEST(OnboardingRuleSeederPlan, KeepsTheOrderOfTheRules) {
  std::vector<TrackingRule> rules = {{.id = "a", .appName = "Zoom", .category = shared(kMisc)},
                                     {.id = "b", .appName = "Obscure", .category = shared(kMisc)},
                                     {.id = "c", .appName = "Slack", .category = shared(kMisc)}};
  auto plan = OnboardingRuleSeeder::planRepair(rules, {kMisc, kCommunication});
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(plan[0].first.id, "a");
  EXPECT_EQ(plan[1].first.id, "c");
}

}  // namespace
}  // namespace tovra
