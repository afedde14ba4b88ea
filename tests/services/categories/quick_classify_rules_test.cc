#include "app/services/categories/quick_classify_rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/ids/uuid.h"

namespace tovra {
namespace {

using models::Category;
using models::TrackingRule;

const Category kCoding{.id = 4, .displayName = "Coding", .colorHex = "#10ac84", .isFocusCategory = true};

TrackingRule rule(std::string id, std::optional<std::string> user, std::optional<std::string> app,
                  std::optional<std::string> domain, std::optional<std::string> regex = std::nullopt) {
  return TrackingRule{.id = std::move(id),
                      .userId = std::move(user),
                      .appName = std::move(app),
                      .urlDomain = std::move(domain),
                      .windowTitleRegex = std::move(regex),
                      .category = std::make_shared<const Category>(kCoding)};
}

TEST(QuickClassifyRules, FindsTheUsersFirstSingleCriterionRule) {
  const std::vector<TrackingRule> rules = {
      rule("global", std::nullopt, "Slack", std::nullopt),
      rule("other-user", "u2", "Slack", std::nullopt),
      rule("with-domain", "u1", "Slack", "slack.com"),
      rule("with-pattern", "u1", "Slack", std::nullopt, "general"),
      rule("empty-domain", "u1", "SLACK", ""),
      rule("later", "u1", "slack", std::nullopt),
      rule("site", "u1", std::nullopt, "GitHub.com"),
      rule("site-with-empty-app", "u1", "", "github.com", ""),
  };
  struct Case {
    RuleField field;
    std::optional<std::string> user;
    const char* value;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {RuleField::appName, "u1", "slack", "empty-domain"},       {RuleField::appName, "u2", "SLACK", "other-user"},
      {RuleField::appName, std::nullopt, "Slack", std::nullopt},  // no user: none, not the global rule
      {RuleField::appName, "u1", "Discord", std::nullopt},       {RuleField::urlDomain, "u1", "github.com", "site"},
      {RuleField::urlDomain, "u1", "slack.com", std::nullopt},  // that rule also has an application
      {RuleField::appName, "u1", "github.com", std::nullopt},
  };
  for (const auto& c : cases) {
    auto found = findSingleCriterionRule(c.field, rules, c.user, c.value);
    EXPECT_EQ(found ? found->id : std::nullopt, c.want) << toString(c.field) << " " << c.value;
    EXPECT_EQ(isSingleCriterionOverridden(c.field, rules, c.user, c.value), c.want.has_value());
  }
}

TEST(QuickClassifyRules, BuildsARuleWithOneCriterionKeepingTheValueAsGiven) {
  const TrackingRule app = buildSingleCriterionRule(kCoding, std::nullopt, RuleField::appName, "u1", "Visual Studio");
  ASSERT_TRUE(app.id);
  EXPECT_TRUE(Uuid::isValid(*app.id));
  EXPECT_EQ((*app.id)[14], '4');  // random, version 4
  EXPECT_EQ(app.userId, "u1");
  EXPECT_EQ(app.appName, "Visual Studio");
  EXPECT_EQ(app.urlDomain, std::nullopt);
  EXPECT_EQ(app.windowTitleRegex, std::nullopt);
  ASSERT_NE(app.category, nullptr);
  EXPECT_EQ(app.category->id, 4);
  EXPECT_EQ(app.categoryId, 4);
  EXPECT_EQ(app.createdAt, std::nullopt);
  EXPECT_EQ(app.updatedAt, std::nullopt);

  const TrackingRule site = buildSingleCriterionRule(kCoding, "rule-7", RuleField::urlDomain, "u1", "GitHub.com");
  EXPECT_EQ(site.id, "rule-7");
  EXPECT_EQ(site.appName, std::nullopt);
  EXPECT_EQ(site.urlDomain, "GitHub.com");

  // What was built is found again, so a second click replaces it rather than adding one.
  EXPECT_EQ(findSingleCriterionRule(RuleField::urlDomain, {site}, "u1", "github.com")->id, "rule-7");
}

TEST(QuickClassifyRules, TextFormOfTheField) {
  EXPECT_EQ(toString(RuleField::appName), "RuleField.appName");
  EXPECT_EQ(toString(RuleField::urlDomain), "RuleField.urlDomain");
}

}  // namespace
}  // namespace tovra
