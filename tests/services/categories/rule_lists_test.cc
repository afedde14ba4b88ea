#include "app/services/categories/rule_lists.h"

#include <gtest/gtest.h>

#include <memory>

namespace tovra {
namespace {

using models::TrackingRule;
using Opt = std::optional<std::string>;

std::shared_ptr<const models::Category> category(std::int64_t id, const char* name) {
  return std::make_shared<const models::Category>(models::Category{.id = id, .displayName = name, .colorHex = "#10ac84"});
}

TrackingRule rule(const char* id, Opt user, Opt app, Opt domain, Opt regex) {
  return TrackingRule{.id = id, .userId = user, .appName = app, .urlDomain = domain, .windowTitleRegex = regex,
                      .category = category(1, "Coding")};
}

TEST(RuleLists, SameRuleIgnoresCaseOfAppAndDomainButNotOfThePatternAndTellsEmptyFromAbsent) {
  struct Case {
    const char* what;
    TrackingRule a, b;
    bool same;
  };
  const Opt none;
  const Case cases[] = {
      {"app in other case", rule("a", "u1", "Code", "", ""), rule("b", "u1", "code", "", ""), true},
      {"domain in other case", rule("a", "u1", none, "GitHub.com", none), rule("b", "u1", none, "github.com", none), true},
      {"pattern in other case", rule("a", "u1", none, none, ".*Pulls.*"), rule("b", "u1", none, none, ".*pulls.*"), false},
      {"empty text is not absent", rule("a", "u1", "Code", "", ""), rule("b", "u1", "Code", none, none), false},
      {"another user", rule("a", "u1", "Code", none, none), rule("b", "u2", "Code", none, none), false},
      {"both built in", rule("a", none, "Slack", none, none), rule("b", none, "slack", none, none), true},
  };
  for (const auto& c : cases) EXPECT_EQ(sameRule(c.a, c.b), c.same) << c.what;
}

TEST(RuleLists, AFormRuleReplacesTheStoredRuleWithTheSameCriteriaOnly) {
  const std::vector<TrackingRule> stored = {rule("first", "u1", "Code", "", ""), rule("regex", "u1", std::nullopt, std::nullopt, ".*a.*")};
  EXPECT_EQ(findSameRule(stored, rule("new", "u1", "CODE", "", ""))->id, "first");
  EXPECT_FALSE(findSameRule(stored, rule("new", "u1", std::nullopt, std::nullopt, ".*A.*"))) << "pattern in other case adds";
}

TEST(RuleLists, ListsRunFromP7ToP1AndSplitUserFromBuiltInRules) {
  const Opt none;
  const std::vector<TrackingRule> rules = {
      rule("p1", "u1", none, none, "x"),          rule("other", "u2", "Code", none, none),
      rule("p7", "u1", "Code", "a.com", "x"),      rule("p4", "u1", "Code", "", ""),
      rule("builtin-p4", none, "Slack", none, none), rule("builtin-p2", none, none, "slack.com", none),
  };
  std::vector<std::string> mine;
  for (const auto& r : userRulesByPriority(rules, "u1")) mine.push_back(*r.id + " P" + std::to_string(rulePriority(r)));
  EXPECT_EQ(mine, (std::vector<std::string>{"p7 P7", "p4 P4", "p1 P1"}));
  std::vector<std::string> builtIn;
  for (const auto& r : builtInRulesByPriority(rules)) builtIn.push_back(*r.id);
  EXPECT_EQ(builtIn, (std::vector<std::string>{"builtin-p4", "builtin-p2"}));
  EXPECT_TRUE(userRulesByPriority(rules, std::nullopt).empty());
}

TEST(RuleLists, ABuiltInRuleIsOverriddenOnlyByAUserRuleWithItsExactCriteria) {
  const Opt none;
  const TrackingRule slack = rule("b", none, "Slack", none, none);
  struct Case {
    const char* what;
    std::vector<TrackingRule> userRules;
    bool overridden;
  };
  const Case cases[] = {
      {"no user rule", {}, false},
      {"the dialog's copy", {rule("u", "u1", "slack", none, none)}, true},
      {"a form rule with empty texts", {rule("u", "u1", "Slack", "", "")}, false},
      {"another app", {rule("u", "u1", "Teams", none, none)}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(isOverriddenBuiltIn(slack, c.userRules), c.overridden) << c.what;
}

}  // namespace
}  // namespace tovra
