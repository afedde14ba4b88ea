#include "app/services/categories/project_assignment_engine.h"

namespace tovra {

using models::Project;
using models::ProjectAssignmentRule;
namespace {

std::shared_ptr<const Project> projectOf(const ProjectAssignmentRule& rule) { return rule.project; }

}  // namespace

ProjectAssignmentEngine::ProjectAssignmentEngine(const std::vector<ProjectAssignmentRule>& rules)
    : _rules(rules, projectOf) {}

std::shared_ptr<const Project> ProjectAssignmentEngine::resolve(std::string_view appName, std::string_view title,
                                                                std::optional<std::string_view> url) const {
  return _rules.firstByPriority(RuleWindow(appName, title, url));
}

}  // namespace tovra
