// Quick classification: a single application or a single website put into a category with one click.
// Such a rule has exactly one criterion, the application name or the URL domain, and no title pattern.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/models/category.h"
#include "app/models/tracking_rule.h"

namespace tovra {

enum class RuleField { appName, urlDomain };

// "RuleField.appName", "RuleField.urlDomain".
std::string_view toString(RuleField field);

// The first of the user's rules (in the given order) that has only `field`, equal to `value` ignoring
// case. None without a user.
std::optional<models::TrackingRule> findSingleCriterionRule(RuleField field,
                                                            const std::vector<models::TrackingRule>& rules,
                                                            const std::optional<std::string>& userId,
                                                            std::string_view value);

bool isSingleCriterionOverridden(RuleField field, const std::vector<models::TrackingRule>& rules,
                                 const std::optional<std::string>& userId, std::string_view value);

// A rule with `value` (as given, not lower-cased) in `field`, for the user and the category; it keeps
// `existingRuleId` when given, so that storing it replaces that rule, else it gets a new random id.
// Nothing is stored.
models::TrackingRule buildSingleCriterionRule(const models::Category& category,
                                              const std::optional<std::string>& existingRuleId, RuleField field,
                                              const std::optional<std::string>& userId, std::string_view value);

}  // namespace tovra
