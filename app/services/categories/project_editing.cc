#include "app/services/categories/project_editing.h"

#include <algorithm>

#include "app/core/ids/uuid.h"
#include "app/services/categories/rule_lists.h"
#include "app/services/sessions/lower_case.h"

namespace tovra {

namespace {

bool equalIgnoringCase(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (!a || !b) return !a && !b;
  return lowerCase(*a) == lowerCase(*b);
}

}  // namespace

std::vector<models::Project> projectsInListOrder(std::vector<models::Project> projects) {
  std::stable_sort(projects.begin(), projects.end(), [](const models::Project& a, const models::Project& b) {
    if (a.archived != b.archived) return !a.archived;
    return lowerCase(a.displayName) < lowerCase(b.displayName);
  });
  return projects;
}

std::vector<models::Project> activeProjects(const std::vector<models::Project>& projects) {
  std::vector<models::Project> active;
  for (const auto& project : projects)
    if (!project.archived) active.push_back(project);
  return active;
}

models::Project projectToSave(const ProjectDialogResult& result, const std::optional<models::Project>& edited,
                              const std::optional<std::string>& userId, DateTime now) {
  const bool editing = edited.has_value();
  return models::Project{
      .id = editing && edited->id ? edited->id : std::optional<std::string>(Uuid::v4()),
      .userId = editing && edited->userId ? edited->userId : userId,
      .displayName = result.name,
      .colorHex = result.colorHex,
      .clientName = result.client.empty() ? std::nullopt : std::optional<std::string>(result.client),
      .isBillable = result.isBillable,
      .archived = editing ? edited->archived : false,
      .createdAt = editing && edited->createdAt ? edited->createdAt : std::optional<DateTime>(now),
      .updatedAt = now};
}

std::optional<std::string> normalizedCriterion(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string trimmed = trimmedText(*text);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

std::optional<models::ProjectAssignmentRule> findSameProjectRule(const std::vector<models::ProjectAssignmentRule>& stored,
                                                                 const models::ProjectAssignmentRule& rule) {
  for (const auto& candidate : stored) {
    if (candidate.userId != rule.userId) continue;
    if (!equalIgnoringCase(candidate.appName, rule.appName) || !equalIgnoringCase(candidate.urlDomain, rule.urlDomain)) continue;
    if (candidate.windowTitleRegex != rule.windowTitleRegex) continue;
    return candidate;
  }
  return std::nullopt;
}

std::vector<models::ProjectAssignmentRule> rulesOfProject(const std::vector<models::ProjectAssignmentRule>& rules,
                                                          const std::string& projectId) {
  std::vector<models::ProjectAssignmentRule> matching;
  for (const auto& rule : rules)
    if (rule.projectId == projectId || (rule.project && rule.project->id == projectId)) matching.push_back(rule);
  return matching;
}

}  // namespace tovra
