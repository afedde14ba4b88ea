#include "app/services/categories/rule_lists.h"

#include <algorithm>

#include "app/services/sessions/lower_case.h"

namespace tovra {

namespace {

bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

bool equalIgnoringCase(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (!a || !b) return !a && !b;
  return lowerCase(*a) == lowerCase(*b);
}

std::vector<models::TrackingRule> byPriority(std::vector<models::TrackingRule> rules) {
  std::stable_sort(rules.begin(), rules.end(),
                   [](const auto& a, const auto& b) { return rulePriority(a) > rulePriority(b); });
  return rules;
}

}  // namespace

int rulePriority(const models::TrackingRule& rule) {
  return (present(rule.appName) ? 4 : 0) + (present(rule.urlDomain) ? 2 : 0) + (present(rule.windowTitleRegex) ? 1 : 0);
}

bool sameCriteria(const models::TrackingRule& a, const models::TrackingRule& b) {
  return equalIgnoringCase(a.appName, b.appName) && equalIgnoringCase(a.urlDomain, b.urlDomain) &&
         a.windowTitleRegex == b.windowTitleRegex;
}

bool sameRule(const models::TrackingRule& a, const models::TrackingRule& b) {
  return a.userId == b.userId && sameCriteria(a, b);
}

bool isOverriddenBuiltIn(const models::TrackingRule& builtIn, const std::vector<models::TrackingRule>& userRules) {
  return std::any_of(userRules.begin(), userRules.end(), [&](const auto& rule) { return sameCriteria(rule, builtIn); });
}

std::vector<models::TrackingRule> userRulesByPriority(const std::vector<models::TrackingRule>& rules,
                                                      const std::optional<std::string>& userId) {
  std::vector<models::TrackingRule> mine;
  if (!userId) return mine;
  for (const auto& rule : rules)
    if (rule.userId == userId) mine.push_back(rule);
  return byPriority(std::move(mine));
}

std::vector<models::TrackingRule> builtInRulesByPriority(const std::vector<models::TrackingRule>& rules) {
  std::vector<models::TrackingRule> builtIn;
  for (const auto& rule : rules)
    if (!rule.userId) builtIn.push_back(rule);
  return byPriority(std::move(builtIn));
}

std::optional<models::TrackingRule> findSameRule(const std::vector<models::TrackingRule>& stored,
                                                 const models::TrackingRule& rule) {
  for (const auto& candidate : stored)
    if (sameRule(candidate, rule)) return candidate;
  return std::nullopt;
}

std::string trimmedText(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace tovra
