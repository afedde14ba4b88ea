// OnboardingRuleSeeder: the starter rules a new user gets for the role they name in the first-run steps,
// so that the first day is classified before they write a rule of their own, and the one-time repair of
// starter rules that ended up in Miscellaneous (written while only that category was known).
//
// Starter rules point at the shared categories by name; a starter rule whose category is not known yet is
// skipped. Static operations only; UI thread. Log lines carry the tag "OnboardingRuleSeeder".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/async/task.h"
#include "app/models/category.h"
#include "app/models/tracking_rule.h"

namespace tovra {

class AppRepository;
class PreferencesStore;

// One starter rule: exactly one of an application name, a web domain and a title pattern, and the
// category's name. A site served from many subdomains (one per customer) is a title pattern: domain
// rules match no subdomain.
struct StarterRule {
  std::optional<std::string> appName;
  std::optional<std::string> urlDomain;
  std::string categoryName;
  std::optional<std::string> windowTitleRegex = std::nullopt;
};

class OnboardingRuleSeeder {
 public:
  static constexpr const char* kTag = "OnboardingRuleSeeder";
  static constexpr const char* kRepairDoneKey = "onboarding_rules_repair_v1_done";

  // Each planned rule with its new category; none means the rule is deleted. In the order of the rules.
  using RepairPlan = std::vector<std::pair<models::TrackingRule, std::optional<models::Category>>>;

  OnboardingRuleSeeder() = delete;

  // The starter rules of "developer", "designer", "product_manager", "writer" or "other"; any other role gets
  // those of "other".
  static const std::vector<StarterRule>& startersFor(std::string_view role);

  // Writes the role's starter rules for the user, each with a new id. Existing rules are not looked at:
  // seeding twice writes them twice. Write failures reach the caller.
  static Task<void> seed(AppRepository& repository, std::string userId, std::string role);

  // Once per preferences store, and only when categories other than Miscellaneous are known: moves the
  // user's starter rules that sit in Miscellaneous to their starter category, or deletes them when the
  // roles disagree on it or it is missing. Returns the number of rules changed or deleted.
  static Task<int> repairMisSeededRulesOnce(AppRepository& repository, PreferencesStore& preferences,
                                            std::string userId);

  // The repair's decisions for rules in Miscellaneous that have exactly one of an application name and a
  // domain, no title pattern, and that some role lists.
  static RepairPlan planRepair(const std::vector<models::TrackingRule>& rules,
                               const std::vector<models::Category>& categories);
};

}  // namespace tovra
