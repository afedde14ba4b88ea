// Seeding starter rules and the one-time repair against a real records database and the development
// backend (which holds the shared categories).
#include "app/services/onboarding/onboarding_rule_seeder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/store/app_repository_fixture.h"

namespace tovra {
namespace {

using models::Category;
using models::TrackingRule;

class OnboardingRuleSeederTest : public testing::RepositoryTest {
 protected:
  OnboardingRuleSeederTest() {
    configure();
    userId = signUp();
  }

  std::vector<TrackingRule> rules() { return runUntilComplete(repository().get<TrackingRule>(ReadPolicy::localOnly)); }

  void storeLocally(Category category) { runUntilComplete(repository().localDatabase().upsert(std::move(category))); }
  TrackingRule storeLocally(TrackingRule rule) {
    if (!rule.id) rule.id = Uuid::v4();
    return runUntilComplete(repository().localDatabase().upsert(std::move(rule)));
  }

  std::optional<TrackingRule> ruleWithId(const std::string& id) {
    for (auto& rule : rules())
      if (rule.id == id) return rule;
    return std::nullopt;
  }

  int repair() {
    return runUntilComplete(OnboardingRuleSeeder::repairMisSeededRulesOnce(repository(), *preferences, userId));
  }

  testing::LogCapture log;
  std::string userId;
};

TEST_F(OnboardingRuleSeederTest, ARoleGetsItsRulesInTheSharedCategoriesFetchedFromTheBackend) {
  // Nothing local yet: the categories come from the backend.
  runUntilComplete(OnboardingRuleSeeder::seed(repository(), userId, "designer"));
  auto seeded = rules();
  ASSERT_EQ(seeded.size(), 8u);
  const auto apps = std::count_if(seeded.begin(), seeded.end(), [](const TrackingRule& r) { return r.appName.has_value(); });
  EXPECT_EQ(apps, 5);
  for (const auto& rule : seeded) {
    EXPECT_EQ(rule.userId, userId);
    ASSERT_TRUE(rule.category);
    EXPECT_EQ(rule.category->displayName, "Design");
    EXPECT_EQ(rule.categoryId, rule.category->id);
    EXPECT_FALSE(rule.windowTitleRegex);
    EXPECT_FALSE(rule.createdAt);
    EXPECT_FALSE(rule.updatedAt);
  }

  // Seeding again writes the rules again, under new ids.
  runUntilComplete(OnboardingRuleSeeder::seed(repository(), userId, "a role nobody has"));
  EXPECT_EQ(rules().size(), 8u + 5u);
}

TEST_F(OnboardingRuleSeederTest, StartersWhoseCategoryIsMissingAreSkippedAndNamesMatchInAnyCase) {
  storeLocally(Category::builtInMiscellaneous());
  storeLocally(Category{.id = 5, .displayName = "communication", .colorHex = "#ff9f43"});
  storeLocally(Category{.id = 7, .displayName = "LEARNING", .colorHex = "#1dd1a1"});
  runUntilComplete(OnboardingRuleSeeder::seed(repository(), userId, "product_manager"));

  auto seeded = rules();
  std::vector<std::string> written;
  for (const auto& rule : seeded) written.push_back(rule.appName.value_or(rule.urlDomain.value_or("")) + "->" + rule.category->displayName);
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"Notion->LEARNING", "Slack->communication", "notion.so->LEARNING"}));
  EXPECT_TRUE(log.has("Skipping seed rule for Jira: category \"Planning\" not available yet."));
  EXPECT_TRUE(log.has("Skipping seed rule for linear.app: category \"Planning\" not available yet."));
}

TEST_F(OnboardingRuleSeederTest, TheRepairWaitsForSyncedCategoriesThenRunsOnce) {
  auto misc = std::make_shared<const Category>(Category::builtInMiscellaneous());
  storeLocally(*misc);
  const auto createdAt = DateTime::local(2026, 1, 2, 3, 4);
  auto slack = storeLocally(TrackingRule{.userId = userId, .appName = "Slack", .category = misc, .createdAt = createdAt});
  auto notion = storeLocally(TrackingRule{.userId = userId, .appName = "Notion", .category = misc});
  auto own = storeLocally(TrackingRule{.userId = userId, .appName = "Obscure Tool", .category = misc});
  auto patterned = storeLocally(TrackingRule{.userId = userId, .appName = "Slack", .windowTitleRegex = "standup", .category = misc});
  auto someoneElses = storeLocally(TrackingRule{.userId = "another-user", .appName = "Slack", .category = misc});

  EXPECT_EQ(repair(), 0) << "only Miscellaneous is known";
  EXPECT_FALSE(preferences->getBool(OnboardingRuleSeeder::kRepairDoneKey));

  runUntilComplete(repository().get<Category>(ReadPolicy::awaitRemote));
  EXPECT_EQ(repair(), 2);
  EXPECT_TRUE(log.has("Repaired 2 mis-seeded starter rules."));
  EXPECT_EQ(preferences->getBool(OnboardingRuleSeeder::kRepairDoneKey), true);

  auto moved = ruleWithId(*slack.id);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->category->displayName, "Communication");
  EXPECT_EQ(moved->categoryId, moved->category->id);
  EXPECT_EQ(moved->createdAt, createdAt);
  ASSERT_TRUE(moved->updatedAt);
  EXPECT_EQ(moved->updatedAt->microsecondsSinceEpoch(), clock.nowMicros());
  EXPECT_FALSE(ruleWithId(*notion.id));
  for (const auto* untouched : {&own, &patterned, &someoneElses}) {
    auto rule = ruleWithId(*untouched->id);
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->category->id, Category::kMiscellaneousId) << rule->appName.value_or("");
  }

  // Once done, never again.
  auto zoom = storeLocally(TrackingRule{.userId = userId, .appName = "Zoom", .category = misc});
  EXPECT_EQ(repair(), 0);
  EXPECT_EQ(ruleWithId(*zoom.id)->category->id, Category::kMiscellaneousId);
}

}  // namespace
}  // namespace tovra
