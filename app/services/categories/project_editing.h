// The projects screen's logic: the order of the cards, the project a save writes, the projects a rule
// can target, and the assignment-rule form's normalisation and same-rule lookup.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/time/date_time.h"
#include "app/models/project.h"
#include "app/models/project_assignment_rule.h"

namespace tovra {

// The dialog's palette; the first is a new project's colour.
inline constexpr const char* kProjectPalette[] = {"#4CAF50", "#2196F3", "#9C27B0", "#FF9800",
                                                  "#F44336", "#009688", "#3F51B5", "#795548"};

// Active before archived, then by lower-cased name.
std::vector<models::Project> projectsInListOrder(std::vector<models::Project> projects);

// The projects a rule may target, in the store's order.
std::vector<models::Project> activeProjects(const std::vector<models::Project>& projects);

// What the dialog hands back: name and client trimmed (the client possibly empty).
struct ProjectDialogResult {
  std::string name;
  std::string client;
  std::string colorHex;
  bool isBillable = false;
};

// The project a save writes: the edited project's id, owner, archived flag and creation time kept, else
// a new id, the user, active and created now; an empty client is no client.
models::Project projectToSave(const ProjectDialogResult& result, const std::optional<models::Project>& edited,
                              const std::optional<std::string>& userId, DateTime now);

// Trimmed; an empty result, or no text, is none.
std::optional<std::string> normalizedCriterion(const std::optional<std::string>& text);

// The first stored rule of the user with the same criteria: application names and domains equal
// ignoring case, patterns exactly equal, none equal to none.
std::optional<models::ProjectAssignmentRule> findSameProjectRule(const std::vector<models::ProjectAssignmentRule>& stored,
                                                                 const models::ProjectAssignmentRule& rule);

// The rules that point at the project, by their id or their associated project's.
std::vector<models::ProjectAssignmentRule> rulesOfProject(const std::vector<models::ProjectAssignmentRule>& rules,
                                                          const std::string& projectId);

}  // namespace tovra
