#include "app/services/categories/quick_classify_rules.h"

#include <memory>

#include "app/core/ids/uuid.h"
#include "app/services/sessions/lower_case.h"

namespace tovra {

using models::Category;
using models::TrackingRule;
namespace {

bool present(const std::optional<std::string>& value) { return value && !value->empty(); }

const std::optional<std::string>& valueOf(const TrackingRule& rule, RuleField field) {
  return field == RuleField::appName ? rule.appName : rule.urlDomain;
}

const std::optional<std::string>& otherValueOf(const TrackingRule& rule, RuleField field) {
  return field == RuleField::appName ? rule.urlDomain : rule.appName;
}

bool isSingleCriterionMatch(const TrackingRule& rule, RuleField field, std::string_view lowerValue) {
  const auto& own = valueOf(rule, field);
  return present(own) && lowerCase(*own) == lowerValue && !present(rule.windowTitleRegex) &&
         !present(otherValueOf(rule, field));
}

}  // namespace

std::string_view toString(RuleField field) {
  return field == RuleField::appName ? "RuleField.appName" : "RuleField.urlDomain";
}

std::optional<TrackingRule> findSingleCriterionRule(RuleField field, const std::vector<TrackingRule>& rules,
                                                    const std::optional<std::string>& userId, std::string_view value) {
  if (!userId) return std::nullopt;
  const std::string lowerValue = lowerCase(value);
  for (const TrackingRule& rule : rules) {
    if (rule.userId == userId && isSingleCriterionMatch(rule, field, lowerValue)) return rule;
  }
  return std::nullopt;
}

bool isSingleCriterionOverridden(RuleField field, const std::vector<TrackingRule>& rules,
                                 const std::optional<std::string>& userId, std::string_view value) {
  return findSingleCriterionRule(field, rules, userId, value).has_value();
}

TrackingRule buildSingleCriterionRule(const Category& category, const std::optional<std::string>& existingRuleId,
                                      RuleField field, const std::optional<std::string>& userId,
                                      std::string_view value) {
  TrackingRule rule;
  rule.id = existingRuleId ? *existingRuleId : Uuid::v4();
  rule.userId = userId;
  if (field == RuleField::appName) {
    rule.appName = std::string(value);
  } else {
    rule.urlDomain = std::string(value);
  }
  rule.category = std::make_shared<const Category>(category);
  rule.categoryId = category.id;
  return rule;
}

}  // namespace tovra
