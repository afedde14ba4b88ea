// The changes made on the projects screen, as asynchronous actions in the order of the categories
// screen's (app/providers/categories_actions.h): write, engines and projects of stored sessions where
// rules change, the app-wide refresh, then toasts and form resets only while the screen is shown.
// A failing step ends the action; runScreenAction logs it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/core/time/date_time.h"
#include "app/models/project.h"
#include "app/models/project_assignment_rule.h"
#include "app/providers/categories_actions.h"
#include "app/services/categories/project_editing.h"

namespace tovra {

// Without a signed-in user nothing is written. The engines are not reloaded.
Task<void> saveProject(std::shared_ptr<ClassificationWrites> writes, ProjectDialogResult result,
                       std::optional<models::Project> edited, DateTime now, ActionScreen screen, std::string savedText);
// The same project, archived flipped and updated now; no user needed.
Task<void> toggleArchived(std::shared_ptr<ClassificationWrites> writes, models::Project project, DateTime now,
                          ActionScreen screen, std::string savedText);
// Its rules one after the other, then the project, then the engines and the sessions' projects.
Task<void> deleteProject(std::shared_ptr<ClassificationWrites> writes, models::Project project, ActionScreen screen,
                         std::string deletedText);

// The assignment-rule form's texts (normalised here) and its chosen project.
struct ProjectRuleInput {
  std::optional<std::string> appName;
  std::optional<std::string> urlDomain;
  std::optional<std::string> windowTitleRegex;
  models::Project project;
};
struct ProjectRuleTexts {
  std::string criteriaError;
  std::string success;
};
Task<void> createProjectRule(std::shared_ptr<ClassificationWrites> writes, ProjectRuleInput input, ActionScreen screen,
                             std::function<void()> resetForm, ProjectRuleTexts texts);
Task<void> deleteProjectRule(std::shared_ptr<ClassificationWrites> writes, models::ProjectAssignmentRule rule,
                             ActionScreen screen, std::string deletedText);

}  // namespace tovra
