// CategorizationEngine: puts a window into a category by the user's rules, then the global ones, else
// the default category. Immutable: a rule change builds a new engine.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/models/category.h"
#include "app/models/tracking_rule.h"
#include "app/services/categories/rule_criteria.h"

namespace tovra {

class CategorizationEngine {
 public:
  // `userRules`: the signed-in user's rules; `globalRules`: the rules without a user; both in store
  // order.
  CategorizationEngine(const std::vector<models::TrackingRule>& userRules,
                       const std::vector<models::TrackingRule>& globalRules, models::Category defaultCategory);

  // The category of the user rule of highest priority that matches, else of such a global rule, else
  // the default category. A user rule wins over any global rule, whatever their priorities. Never null.
  std::shared_ptr<const models::Category> resolve(std::string_view appName, std::string_view title,
                                                  std::optional<std::string_view> url = std::nullopt) const;

  // Whether some user or global rule matches (the default category does not count).
  bool hasMatchingRule(std::string_view appName, std::string_view title,
                       std::optional<std::string_view> url = std::nullopt) const;

  // The category of the first rule, user rules before global ones in store order, that has only a URL
  // domain and names `domain` (ignoring case); else the default category.
  std::shared_ptr<const models::Category> resolveDomain(std::string_view domain) const;

  const std::shared_ptr<const models::Category>& defaultCategory() const noexcept { return _defaultCategory; }

 private:
  RuleList<models::Category> _userRules;
  RuleList<models::Category> _globalRules;
  std::shared_ptr<const models::Category> _defaultCategory;
};

}  // namespace tovra
