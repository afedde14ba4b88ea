#include "app/providers/projects_actions.h"

#include <utility>
#include <vector>

#include "app/core/ids/uuid.h"

namespace tovra {

namespace {

void toastIfShown(const ActionScreen& screen, AppToastVariant variant, std::string text) {
  if (screen.shown && screen.shown() && screen.toast) screen.toast(variant, std::move(text));
}

Task<void> reassignProjects(std::shared_ptr<ClassificationWrites> writes) {
  co_await writes->initEngine();
  co_await writes->recalculateProjects();
}

}  // namespace

Task<void> saveProject(std::shared_ptr<ClassificationWrites> writes, ProjectDialogResult result,
                       std::optional<models::Project> edited, DateTime now, ActionScreen screen, std::string savedText) {
  const std::optional<std::string> userId = writes->currentUserId();
  if (!userId) co_return;
  co_await writes->upsert(projectToSave(result, edited, userId, now));
  writes->triggerRefresh();
  toastIfShown(screen, AppToastVariant::success, std::move(savedText));
}

Task<void> toggleArchived(std::shared_ptr<ClassificationWrites> writes, models::Project project, DateTime now,
                          ActionScreen screen, std::string savedText) {
  project.archived = !project.archived;
  project.updatedAt = now;
  co_await writes->upsert(std::move(project));
  writes->triggerRefresh();
  toastIfShown(screen, AppToastVariant::success, std::move(savedText));
}

Task<void> deleteProject(std::shared_ptr<ClassificationWrites> writes, models::Project project, ActionScreen screen,
                         std::string deletedText) {
  std::vector<models::ProjectAssignmentRule> rules = co_await writes->projectRules();
  for (auto& rule : rulesOfProject(rules, project.id.value_or(""))) co_await writes->remove(std::move(rule));
  co_await writes->remove(std::move(project));
  co_await reassignProjects(writes);
  writes->triggerRefresh();
  toastIfShown(screen, AppToastVariant::info, std::move(deletedText));
}

Task<void> createProjectRule(std::shared_ptr<ClassificationWrites> writes, ProjectRuleInput input, ActionScreen screen,
                             std::function<void()> resetForm, ProjectRuleTexts texts) {
  const std::optional<std::string> userId = writes->currentUserId();
  if (!userId) co_return;
  models::ProjectAssignmentRule rule{.userId = userId,
                                     .appName = normalizedCriterion(input.appName),
                                     .urlDomain = normalizedCriterion(input.urlDomain),
                                     .windowTitleRegex = normalizedCriterion(input.windowTitleRegex),
                                     .project = std::make_shared<const models::Project>(input.project),
                                     .projectId = input.project.id};
  if (!rule.appName && !rule.urlDomain && !rule.windowTitleRegex) {
    toastIfShown(screen, AppToastVariant::error, std::move(texts.criteriaError));
    co_return;
  }
  std::vector<models::ProjectAssignmentRule> rules = co_await writes->projectRules();
  const auto same = findSameProjectRule(rules, rule);
  rule.id = same ? same->id : std::optional<std::string>(Uuid::v4());
  co_await writes->upsert(std::move(rule));
  co_await reassignProjects(writes);
  if (screen.shown && screen.shown() && resetForm) resetForm();
  writes->triggerRefresh();
  toastIfShown(screen, AppToastVariant::success, std::move(texts.success));
}

Task<void> deleteProjectRule(std::shared_ptr<ClassificationWrites> writes, models::ProjectAssignmentRule rule,
                             ActionScreen screen, std::string deletedText) {
  co_await writes->remove(std::move(rule));
  co_await reassignProjects(writes);
  writes->triggerRefresh();
  toastIfShown(screen, AppToastVariant::info, std::move(deletedText));
}

}  // namespace tovra
