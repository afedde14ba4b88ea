// ProjectAssignmentEngine: puts a window into a project by the user's project rules. There is no
// default project and there are no global project rules. Immutable: a rule change builds a new engine.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/models/project.h"
#include "app/models/project_assignment_rule.h"
#include "app/services/categories/rule_criteria.h"

namespace tovra {

class ProjectAssignmentEngine {
 public:
  // The user's project rules in store order.
  explicit ProjectAssignmentEngine(const std::vector<models::ProjectAssignmentRule>& rules);

  // The project of the matching rule of highest priority; null when none matches.
  std::shared_ptr<const models::Project> resolve(std::string_view appName, std::string_view title,
                                                 std::optional<std::string_view> url = std::nullopt) const;

 private:
  RuleList<models::Project> _rules;
};

}  // namespace tovra
