// The rule editor's view of the tracking rules: priorities, the same-rule test that decides whether a
// write replaces a stored rule, which built-in rules a user rule overrides, and the two lists in the
// order the classifier tries them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/models/tracking_rule.h"

namespace tovra {

// 4 for an application name, 2 for a URL domain, 1 for a title pattern, each when present and not empty.
int rulePriority(const models::TrackingRule& rule);

// Application names and domains equal ignoring case, patterns exactly equal; two absent values are
// equal and an absent value differs from an empty text. The user ids are not compared.
bool sameCriteria(const models::TrackingRule& a, const models::TrackingRule& b);
// sameCriteria and the same user (both absent counts as the same).
bool sameRule(const models::TrackingRule& a, const models::TrackingRule& b);

// A built-in rule (no user) for which some rule of `userRules` has the same criteria.
bool isOverriddenBuiltIn(const models::TrackingRule& builtIn, const std::vector<models::TrackingRule>& userRules);

// The user's rules, highest priority first (equal priorities keep the store's order); none without a user.
std::vector<models::TrackingRule> userRulesByPriority(const std::vector<models::TrackingRule>& rules,
                                                      const std::optional<std::string>& userId);
// The rules that belong to no user, highest priority first.
std::vector<models::TrackingRule> builtInRulesByPriority(const std::vector<models::TrackingRule>& rules);

// The first stored rule that is the same rule as `rule`.
std::optional<models::TrackingRule> findSameRule(const std::vector<models::TrackingRule>& stored,
                                                 const models::TrackingRule& rule);

// A form field as the rule form saves it: trimmed; an empty field stays an empty text.
std::string trimmedText(std::string_view text);

}  // namespace tovra
