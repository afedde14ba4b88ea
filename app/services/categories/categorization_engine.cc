#include "app/services/categories/categorization_engine.h"

#include <utility>

#include "app/services/sessions/lower_case.h"

namespace tovra {

using models::Category;
using models::TrackingRule;
namespace {

std::shared_ptr<const Category> categoryOf(const TrackingRule& rule) { return rule.category; }

}  // namespace

CategorizationEngine::CategorizationEngine(const std::vector<TrackingRule>& userRules,
                                           const std::vector<TrackingRule>& globalRules, Category defaultCategory)
    : _userRules(userRules, categoryOf),
      _globalRules(globalRules, categoryOf),
      _defaultCategory(std::make_shared<const Category>(std::move(defaultCategory))) {}

std::shared_ptr<const Category> CategorizationEngine::resolve(std::string_view appName, std::string_view title,
                                                              std::optional<std::string_view> url) const {
  const RuleWindow window(appName, title, url);
  if (auto category = _userRules.firstByPriority(window)) return category;
  if (auto category = _globalRules.firstByPriority(window)) return category;
  return _defaultCategory;
}

bool CategorizationEngine::hasMatchingRule(std::string_view appName, std::string_view title,
                                           std::optional<std::string_view> url) const {
  const RuleWindow window(appName, title, url);
  return _userRules.anyMatches(window) || _globalRules.anyMatches(window);
}

std::shared_ptr<const Category> CategorizationEngine::resolveDomain(std::string_view domain) const {
  const std::string lowerDomain = lowerCase(domain);
  if (auto category = _userRules.firstDomainOnly(lowerDomain)) return category;
  if (auto category = _globalRules.firstDomainOnly(lowerDomain)) return category;
  return _defaultCategory;
}

}  // namespace tovra
